-- Value lists that report queries read as IN-lists. Created in every connection's temporary schema,
-- so one session never sees another's lists, and rows stay until the session deletes them.
CREATE TEMP TABLE IF NOT EXISTS ORVEN__CLAUSULA_IN (
    CHAVE    NUMBER(4,0)     NOT NULL,
    NUMERO   NUMBER,
    CARACTER VARCHAR2(4000),
    DATA     DATE CHECK (DATA GLOB '[0-9][0-9][0-9][0-9]-[0-1][0-9]-[0-3][0-9] [0-2][0-9]:[0-5][0-9]:[0-5][0-9]')
);
CREATE INDEX IF NOT EXISTS temp.ORVEN__CLAUSULA_IN_CHAVE ON ORVEN__CLAUSULA_IN (CHAVE);
