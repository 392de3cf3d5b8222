-- The plant database's objects on Oracle: the same tables, columns and view as the embedded database
-- (src/plantdb/schema.sql); change both together. Run as a DBA in SQL*Plus or SQLcl, then
-- orven_packages.sql and orven_grants.sql.
--
-- Where it runs: Oracle 18c or later, connected to the plant's pluggable database (PDB), never to the
-- container root (CDB$ROOT), where these users would have to be common C## users. The client's
-- character set must be UTF-8 (NLS_LANG=BRAZILIAN PORTUGUESE_BRAZIL.AL32UTF8, or SQLcl's default),
-- since the scripts hold accented text. The six schemas own no password and get their quota on the
-- database's default tablespace, whatever its name. Any error stops the script.

WHENEVER SQLERROR EXIT FAILURE

CREATE USER ORVEN NO AUTHENTICATION;
CREATE USER ORVEN_FIS NO AUTHENTICATION;
CREATE USER ORVEN_VEN NO AUTHENTICATION;
CREATE USER ORVEN_PCP NO AUTHENTICATION;
CREATE USER ORVEN_MAT NO AUTHENTICATION;
CREATE USER ORVEN_PEC NO AUTHENTICATION;

BEGIN
    FOR U IN (SELECT USERNAME, DEFAULT_TABLESPACE
                FROM DBA_USERS
               WHERE USERNAME IN ('ORVEN', 'ORVEN_FIS', 'ORVEN_VEN', 'ORVEN_PCP', 'ORVEN_MAT', 'ORVEN_PEC'))
    LOOP
        EXECUTE IMMEDIATE 'ALTER USER ' || U.USERNAME || ' QUOTA UNLIMITED ON "' || U.DEFAULT_TABLESPACE || '"';
    END LOOP;
END;
/

------------------------------------------------------------------------------------------------------
-- ORVEN: the session's staging table
------------------------------------------------------------------------------------------------------

-- Value lists that report queries read as IN-lists; each session sees only its own rows, which stay
-- after commit until the session deletes them.
CREATE GLOBAL TEMPORARY TABLE ORVEN.CLAUSULA_IN (
    CHAVE    NUMBER(4,0)     NOT NULL,
    NUMERO   NUMBER,
    CARACTER VARCHAR2(4000),
    DATA     DATE
) ON COMMIT PRESERVE ROWS;
CREATE INDEX ORVEN.CLAUSULA_IN_CHAVE ON ORVEN.CLAUSULA_IN (CHAVE);

------------------------------------------------------------------------------------------------------
-- ORVEN_FIS: companies
------------------------------------------------------------------------------------------------------

CREATE TABLE ORVEN_FIS.EMPRESA (
    CODIGO_EMPRESA NUMBER(4,0)   NOT NULL PRIMARY KEY,
    RAZAO_SOCIAL   VARCHAR2(100) NOT NULL,
    NOME_FANTASIA  VARCHAR2(60),
    CNPJ           VARCHAR2(18),
    SIF            VARCHAR2(20),
    CIDADE         VARCHAR2(60),
    UF             VARCHAR2(2),
    -- Windows bitmap (BMP file contents) printed in the reports' page header.
    LOGOTIPO       BLOB
);
GRANT REFERENCES ON ORVEN_FIS.EMPRESA TO ORVEN, ORVEN_PCP, ORVEN_MAT, ORVEN_PEC;

-- Which companies a database user may report on (ORVEN.PERMISSAO_EMPRESA). User names are kept
-- upper-case, as Oracle keeps them.
CREATE TABLE ORVEN.USUARIO_EMPRESA (
    USUARIO        VARCHAR2(30) NOT NULL CHECK (USUARIO = UPPER(USUARIO)),
    CODIGO_EMPRESA NUMBER(4,0)  NOT NULL REFERENCES ORVEN_FIS.EMPRESA (CODIGO_EMPRESA),
    PRIMARY KEY (USUARIO, CODIGO_EMPRESA)
);

------------------------------------------------------------------------------------------------------
-- ORVEN_VEN: people and firms (farmers, employees)
------------------------------------------------------------------------------------------------------

CREATE TABLE ORVEN_VEN.ENTIDADE (
    ID_ENTIDADE     NUMBER(10,0)  NOT NULL PRIMARY KEY,
    CODIGO_ENTIDADE NUMBER(10,0)  NOT NULL UNIQUE,
    NOME            VARCHAR2(100) NOT NULL,
    CPF_CNPJ        VARCHAR2(18)
);
GRANT REFERENCES ON ORVEN_VEN.ENTIDADE TO ORVEN_PEC;

------------------------------------------------------------------------------------------------------
-- ORVEN_PCP: production lines
------------------------------------------------------------------------------------------------------

CREATE TABLE ORVEN_PCP.LINHA_PRODUCAO (
    ID_LINHA_PRODUCAO NUMBER(8,0)  NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA    NUMBER(4,0)  NOT NULL REFERENCES ORVEN_FIS.EMPRESA (CODIGO_EMPRESA),
    DESCRICAO         VARCHAR2(60) NOT NULL,
    -- 'M' slaughter (abate); other letters are processing lines the reports do not list.
    TIPO_PROCESSO     VARCHAR2(1)  NOT NULL,
    ATIVA             NUMBER(1,0)  DEFAULT 1 NOT NULL CHECK (ATIVA IN (0, 1)),
    SIF               VARCHAR2(20),
    LOCAL_PRODUCAO    VARCHAR2(60)
);
GRANT REFERENCES ON ORVEN_PCP.LINHA_PRODUCAO TO ORVEN_PEC;
CREATE INDEX ORVEN_PCP.LINHA_PRODUCAO_EMP ON ORVEN_PCP.LINHA_PRODUCAO (CODIGO_EMPRESA);

------------------------------------------------------------------------------------------------------
-- ORVEN_MAT: warehouses, storage addresses, chambers
------------------------------------------------------------------------------------------------------

CREATE TABLE ORVEN_MAT.CAMARA (
    ID_CAMARA     NUMBER(8,0)  NOT NULL PRIMARY KEY,
    CODIGO_CAMARA NUMBER(6,0)  NOT NULL UNIQUE,
    NUMERO_CAMARA NUMBER(4,0)  NOT NULL,
    DESCRICAO     VARCHAR2(60) NOT NULL,
    -- 'C' cooling chamber; other letters are freezers and stores.
    TIPO_CAMARA   VARCHAR2(1)  NOT NULL,
    ATIVO         NUMBER(1,0)  DEFAULT 1 NOT NULL CHECK (ATIVO IN (0, 1)),
    CAPACIDADE    NUMBER(6,0)
);
GRANT REFERENCES ON ORVEN_MAT.CAMARA TO ORVEN_PEC;

CREATE TABLE ORVEN_MAT.ALMOXARIFADO (
    CODIGO_ALMOXARIFADO NUMBER(6,0)  NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA      NUMBER(4,0)  NOT NULL REFERENCES ORVEN_FIS.EMPRESA (CODIGO_EMPRESA),
    DESCRICAO           VARCHAR2(60) NOT NULL
);

-- A place where goods hang or lie: for carcass sides, a rail of a chamber.
CREATE TABLE ORVEN_MAT.ENDERECO_ALMOXARIFADO (
    ID_ENDERECO_ALMOXARIFADO NUMBER(10,0) NOT NULL PRIMARY KEY,
    CODIGO_ALMOXARIFADO      NUMBER(6,0)  NOT NULL REFERENCES ORVEN_MAT.ALMOXARIFADO (CODIGO_ALMOXARIFADO),
    ID_CAMARA                NUMBER(8,0)  REFERENCES ORVEN_MAT.CAMARA (ID_CAMARA),
    DESCRICAO                VARCHAR2(60) NOT NULL
);
GRANT REFERENCES ON ORVEN_MAT.ENDERECO_ALMOXARIFADO TO ORVEN_PEC;
CREATE INDEX ORVEN_MAT.ENDERECO_ALMOX_CAM ON ORVEN_MAT.ENDERECO_ALMOXARIFADO (ID_CAMARA);
CREATE INDEX ORVEN_MAT.ENDERECO_ALMOX_ALM ON ORVEN_MAT.ENDERECO_ALMOXARIFADO (CODIGO_ALMOXARIFADO);

------------------------------------------------------------------------------------------------------
-- ORVEN_PEC: cattle purchase, slaughter, classification
------------------------------------------------------------------------------------------------------

-- Company parameters of the slaughter system.
CREATE TABLE ORVEN_PEC.PARAMETROS (
    CODIGO_EMPRESA                 NUMBER(4,0)   NOT NULL PRIMARY KEY REFERENCES ORVEN_FIS.EMPRESA (CODIGO_EMPRESA),
    -- 1: reports print their issue date.
    DATA_EMISSAO_RELATORIO         NUMBER(1,0),
    -- 1: each carcass is classified as two sides, A and B (half-carcass mode); else as one side, AB.
    UTILIZA_DESCLASSIFICACAO_BANDA NUMBER(1,0),
    OBSERVACAO_CHECAGEM_PH         VARCHAR2(400)
);

-- Destinations (markets) a carcass may be eligible for, with their pH limits.
CREATE TABLE ORVEN_PEC.DESTINO_ABATE (
    ID_DESTINO_ABATE              NUMBER(8,0)  NOT NULL PRIMARY KEY,
    SIGLA                         VARCHAR2(10) NOT NULL UNIQUE,
    DESCRICAO                     VARCHAR2(60) NOT NULL,
    -- 'P' destination of a carcass (procedência); other letters are used elsewhere.
    TIPO_DESTINO                  VARCHAR2(1)  NOT NULL,
    ATIVO                         NUMBER(1,0)  DEFAULT 1 NOT NULL CHECK (ATIVO IN (0, 1)),
    PRIORIDADE                    NUMBER(4,0),
    CLASSIFICACAO_RASTREABILIDADE VARCHAR2(10),
    MINIMO_PH                     NUMBER(4,2),
    LIMITE_PH                     NUMBER(4,2),
    MINIMO_PH_MATURADO            NUMBER(4,2),
    LIMITE_PH_MATURADO            NUMBER(4,2)
);

-- Typification of a carcass side; GRAXARIA = 1 sends the side to rendering.
CREATE TABLE ORVEN_PEC.TIPIFICACAO_GADO (
    ID_TIPIFICACAO_GADO     NUMBER(8,0)   NOT NULL PRIMARY KEY,
    SIGLA                   VARCHAR2(10)  NOT NULL,
    DESCRICAO               VARCHAR2(60)  NOT NULL,
    GRAXARIA                NUMBER(1,0)   DEFAULT 0 NOT NULL CHECK (GRAXARIA IN (0, 1)),
    MOTIVO_DESCLASSIFICACAO VARCHAR2(100)
);

-- Disqualification reasons; CODIGO is the anomaly code the reports print.
CREATE TABLE ORVEN_PEC.MOTIVO_DESCLASSIFICACAO (
    CODIGO    NUMBER(4,0)   NOT NULL PRIMARY KEY,
    SIGLA     VARCHAR2(10)  NOT NULL UNIQUE,
    DESCRICAO VARCHAR2(100) NOT NULL
);

-- Inspection points along the line, in the order a carcass passes them.
CREATE TABLE ORVEN_PEC.PONTO_CONTROLE (
    PONTO_CONTROLE VARCHAR2(10) NOT NULL PRIMARY KEY,
    DESCRICAO      VARCHAR2(60) NOT NULL,
    ORDEM          NUMBER(3,0)  NOT NULL
);

-- Control points with their order. Kept a plain projection: SQLite can then merge it into the
-- outer joins that read it instead of materialising it for every lookup.
CREATE VIEW ORVEN_PEC.V_DESCRICAO_PONTO_CONTROLE AS
SELECT PONTO_CONTROLE, DESCRICAO, ORDEM
  FROM ORVEN_PEC.PONTO_CONTROLE;

CREATE TABLE ORVEN_PEC.PROPRIEDADE_RURAL (
    ID_PROPRIEDADE_RURAL     NUMBER(8,0)   NOT NULL PRIMARY KEY,
    ID_ENTIDADE_PROPRIETARIO NUMBER(10,0)  REFERENCES ORVEN_VEN.ENTIDADE (ID_ENTIDADE),
    NOME                     VARCHAR2(100) NOT NULL,
    MUNICIPIO                VARCHAR2(60),
    UF                       VARCHAR2(2)
);

-- Purchase of cattle from one farmer for one slaughter line.
CREATE TABLE ORVEN_PEC.ORDEM_COMPRA_GADO (
    ID_ORDEM_COMPRA_GADO   NUMBER(10,0) NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA         NUMBER(4,0)  NOT NULL REFERENCES ORVEN_FIS.EMPRESA (CODIGO_EMPRESA),
    ID_LINHA_PRODUCAO      NUMBER(8,0)  NOT NULL REFERENCES ORVEN_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO),
    ID_ENTIDADE_PECUARISTA NUMBER(10,0) REFERENCES ORVEN_VEN.ENTIDADE (ID_ENTIDADE),
    DATA_COMPRA            DATE,
    -- 1: cattle traced in the national traceability system (SISBOV).
    RASTREADO              NUMBER(1,0)  DEFAULT 0 NOT NULL CHECK (RASTREADO IN (0, 1)),
    QUANTIDADE_CABECAS     NUMBER(6,0)
);
CREATE INDEX ORVEN_PEC.ORDEM_COMPRA_LINHA ON ORVEN_PEC.ORDEM_COMPRA_GADO (ID_LINHA_PRODUCAO);

-- A slaughter lot: cattle of one order killed on one date, numbered in the day by SEQUENCIA.
CREATE TABLE ORVEN_PEC.LOTE_ABATE (
    ID_LOTE_ABATE        NUMBER(10,0) NOT NULL PRIMARY KEY,
    ID_ORDEM_COMPRA_GADO NUMBER(10,0) NOT NULL REFERENCES ORVEN_PEC.ORDEM_COMPRA_GADO (ID_ORDEM_COMPRA_GADO),
    SEQUENCIA            NUMBER(4,0)  NOT NULL,
    DATA                 DATE         NOT NULL,
    ID_DESTINO_ABATE     NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    ID_PROPRIEDADE_RURAL NUMBER(8,0)  REFERENCES ORVEN_PEC.PROPRIEDADE_RURAL (ID_PROPRIEDADE_RURAL),
    QUANTIDADE_CABECAS   NUMBER(6,0)
);
CREATE INDEX ORVEN_PEC.LOTE_ABATE_ORDEM ON ORVEN_PEC.LOTE_ABATE (ID_ORDEM_COMPRA_GADO);
CREATE INDEX ORVEN_PEC.LOTE_ABATE_DATA ON ORVEN_PEC.LOTE_ABATE (DATA, SEQUENCIA);

-- Animal identification document of a traced animal (SISBOV number).
CREATE TABLE ORVEN_PEC.DIA (
    ID_DIA          NUMBER(10,0) NOT NULL PRIMARY KEY,
    NUMERO_DIA      VARCHAR2(20) NOT NULL,
    DESCLASSIFICADO NUMBER(1,0)  DEFAULT 0 NOT NULL CHECK (DESCLASSIFICADO IN (0, 1))
);

-- One slaughtered animal. Columns without suffix describe the primary side (A, or the whole carcass
-- AB when the company does not classify by side); columns ending in _B the B side.
CREATE TABLE ORVEN_PEC.REGISTRO_ABATE (
    ID_REGISTRO_ABATE          NUMBER(10,0) NOT NULL PRIMARY KEY,
    CODIGO_EMPRESA             NUMBER(4,0)  NOT NULL REFERENCES ORVEN_FIS.EMPRESA (CODIGO_EMPRESA),
    ID_LOTE_ABATE              NUMBER(10,0) NOT NULL REFERENCES ORVEN_PEC.LOTE_ABATE (ID_LOTE_ABATE),
    DATA_ABATE                 DATE         NOT NULL,
    SEQUENCIA_ABATE            NUMBER(6,0)  NOT NULL,
    NUMERO_BRINCO              VARCHAR2(20),
    ID_DIA                     NUMBER(10,0) REFERENCES ORVEN_PEC.DIA (ID_DIA),
    ID_TIPIFICACAO             NUMBER(8,0)  REFERENCES ORVEN_PEC.TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO),
    ID_TIPIFICACAO_B           NUMBER(8,0)  REFERENCES ORVEN_PEC.TIPIFICACAO_GADO (ID_TIPIFICACAO_GADO),
    ID_ENDERECO_ALMOXARIFADO   NUMBER(10,0) REFERENCES ORVEN_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO),
    ID_ENDERECO_ALMOXARIFADO_B NUMBER(10,0) REFERENCES ORVEN_MAT.ENDERECO_ALMOXARIFADO (ID_ENDERECO_ALMOXARIFADO),
    -- Destination decided at the chamber, at the final classification and after the pH reading.
    PROCEDENCIA_CAMARA         NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    PROCEDENCIA_CAMARA_B       NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    PROCEDENCIA_CLASSFINAL     NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    PROCEDENCIA_CLASSFINAL_B   NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    PROCEDENCIA_PH             NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    PROCEDENCIA_PH_B           NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    -- 'EX' approved for export; 'NR', 'NE' and others: not approved.
    RESULTADO_CLASSIFICACAO    VARCHAR2(2),
    -- SIGLA of ORVEN_PEC.MOTIVO_DESCLASSIFICACAO.
    MOTIVO_DESCLASSIFICACAO    VARCHAR2(10),
    PESO_A                     NUMBER(7,2),
    PESO_B                     NUMBER(7,2)
);
CREATE INDEX ORVEN_PEC.REGISTRO_ABATE_DATA ON ORVEN_PEC.REGISTRO_ABATE (DATA_ABATE, CODIGO_EMPRESA);
CREATE INDEX ORVEN_PEC.REGISTRO_ABATE_LOTE ON ORVEN_PEC.REGISTRO_ABATE (ID_LOTE_ABATE, SEQUENCIA_ABATE);

-- Anomalies found on a carcass side at a control point. BANDA is 'A', 'B' or 'AB' (whole carcass).
-- CODIGO_MOTIVO is the reason's CODIGO; readers do not require the reason row to exist.
CREATE TABLE ORVEN_PEC.HISTORICO_ANOMALIA (
    ID_HISTORICO_ANOMALIA   NUMBER(10,0) NOT NULL PRIMARY KEY,
    ID_REGISTRO_ABATE       NUMBER(10,0) NOT NULL REFERENCES ORVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE),
    BANDA                   VARCHAR2(2)  NOT NULL CHECK (BANDA IN ('A', 'B', 'AB')),
    PONTO_CONTROLE          VARCHAR2(10) NOT NULL,
    CODIGO_MOTIVO           NUMBER(4,0)  NOT NULL,
    RESULTADO_CLASSIFICACAO VARCHAR2(2),
    DATA_HORA               DATE
);
CREATE INDEX ORVEN_PEC.HIST_ANOMALIA_REG ON ORVEN_PEC.HISTORICO_ANOMALIA (ID_REGISTRO_ABATE, BANDA);

-- The destinations a carcass side still conforms to at a stage: 'CAM' when it enters the chamber,
-- 'PH' after its pH reading. A missing row means the side does not conform to that destination.
CREATE TABLE ORVEN_PEC.CONFORMIDADE_DESTINO (
    ID_REGISTRO_ABATE NUMBER(10,0) NOT NULL REFERENCES ORVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE),
    BANDA             VARCHAR2(2)  NOT NULL CHECK (BANDA IN ('A', 'B', 'AB')),
    ETAPA             VARCHAR2(3)  NOT NULL CHECK (ETAPA IN ('CAM', 'PH')),
    ID_DESTINO_ABATE  NUMBER(8,0)  NOT NULL REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    PRIMARY KEY (ID_REGISTRO_ABATE, ETAPA, BANDA, ID_DESTINO_ABATE)
);

-- One fill-and-release cycle of a cooling chamber for the carcasses of one slaughter date and line.
CREATE TABLE ORVEN_PEC.HISTORICO_ABERTURA_CAMARA (
    ID_HISTORICO_ABERTURA_CAMARA NUMBER(10,0) NOT NULL PRIMARY KEY,
    ID_CAMARA                    NUMBER(8,0)  NOT NULL REFERENCES ORVEN_MAT.CAMARA (ID_CAMARA),
    ID_LINHA_PRODUCAO            NUMBER(8,0)  NOT NULL REFERENCES ORVEN_PCP.LINHA_PRODUCAO (ID_LINHA_PRODUCAO),
    DATA_ABATE                   DATE         NOT NULL,
    DATA_ABERTURA_CAMARA         DATE,
    DATA_FECHAMENTO_CAMARA       DATE,
    DATA_INICIO_COLETA           DATE,
    DATA_FIM_COLETA              DATE,
    MATURACAO                    NUMBER(1,0),
    ID_ENTIDADE_FUNCIONARIO      NUMBER(10,0) REFERENCES ORVEN_VEN.ENTIDADE (ID_ENTIDADE)
);
CREATE INDEX ORVEN_PEC.HIST_ABERTURA_DATA ON ORVEN_PEC.HISTORICO_ABERTURA_CAMARA (DATA_ABATE, ID_LINHA_PRODUCAO);
CREATE INDEX ORVEN_PEC.HIST_ABERTURA_CAM ON ORVEN_PEC.HISTORICO_ABERTURA_CAMARA (ID_CAMARA, DATA_ABATE);

-- pH reading of one half carcass during a chamber opening. BANDA 1 is side A, 2 side B.
CREATE TABLE ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM (
    ID_HISTORICO_ABERTURA_CAMARA_ITEM NUMBER(10,0) NOT NULL PRIMARY KEY,
    ID_HISTORICO_ABERTURA_CAMARA      NUMBER(10,0) NOT NULL REFERENCES ORVEN_PEC.HISTORICO_ABERTURA_CAMARA (ID_HISTORICO_ABERTURA_CAMARA),
    ID_REGISTRO_ABATE                 NUMBER(10,0) NOT NULL REFERENCES ORVEN_PEC.REGISTRO_ABATE (ID_REGISTRO_ABATE),
    BANDA                             NUMBER(1,0)  NOT NULL,
    VALOR_PH                          NUMBER(4,2),
    -- 'EX' approved; anything else not approved.
    RESULTADO_CLASSIFICACAO           VARCHAR2(2),
    -- Destination recorded with the reading.
    ID_DESTINO_ABATE                  NUMBER(8,0)  REFERENCES ORVEN_PEC.DESTINO_ABATE (ID_DESTINO_ABATE),
    DATA_LEITURA                      DATE
);
CREATE INDEX ORVEN_PEC.HIST_ABERTURA_ITEM_HIST ON ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM (ID_HISTORICO_ABERTURA_CAMARA);
CREATE INDEX ORVEN_PEC.HIST_ABERTURA_ITEM_REG ON ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM (ID_REGISTRO_ABATE);

------------------------------------------------------------------------------------------------------
------------------------------------------------------------------------------------------------------
-- Control points every plant has; the packages look up 'CAM' and 'PH' by code.
------------------------------------------------------------------------------------------------------
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('REC', 'Recepção', 1);
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('ABT', 'Abate', 2);
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('VIS', 'Inspeção de Vísceras', 3);
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('TOA', 'Toalete', 4);
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('TIP', 'Tipificação', 5);
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('CAM', 'Câmara de Resfriamento', 6);
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('PH', 'Medição de pH', 7);
INSERT INTO ORVEN_PEC.PONTO_CONTROLE (PONTO_CONTROLE, DESCRICAO, ORDEM) VALUES ('DES', 'Desossa', 8);
COMMIT;
