-- The plant routines the report library calls, with the same behaviour as the embedded database's
-- (src/plantdb/plantroutines.cpp, described in docs/plantdb.md); change both together.
-- Run as a DBA after orven_schema.sql, in the same PDB and with the same UTF-8 client character set.
-- A unit that compiles with errors is only a warning to SQL*Plus: the check at the end stops the
-- script when any object of the plant's schemas is invalid.

WHENEVER SQLERROR EXIT FAILURE

-- Definer-rights code reads other schemas' tables through direct grants.
GRANT SELECT ON ORVEN_VEN.ENTIDADE TO ORVEN_PEC;

------------------------------------------------------------------------------------------------------
-- ORVEN: session settings, company, permissions, durations
------------------------------------------------------------------------------------------------------

CREATE OR REPLACE PROCEDURE ORVEN.SET_NLS_PARAMETERS AS
BEGIN
    -- The plant's Brazilian settings: decimal comma and group dot, dates as day/month/four-digit
    -- year, Portuguese month and day names (the embedded database's routine sets the same three).
    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_NUMERIC_CHARACTERS = '',.''';
    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_DATE_FORMAT = ''DD/MM/YYYY''';
    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_DATE_LANGUAGE = ''BRAZILIAN PORTUGUESE''';
    -- Text order: ORDER BY sorts with WEST_EUROPEAN (the linguistic order a Brazilian Portuguese
    -- client gets by default: letters first, accents and case second), set here so that a PC with
    -- another NLS_LANG prints lists and pages in the same order; comparisons (=, <, IN, GROUP BY,
    -- DISTINCT) stay binary. The embedded database orders text the same way (ORA_LINGUISTIC).
    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_SORT = ''WEST_EUROPEAN''';
    EXECUTE IMMEDIATE 'ALTER SESSION SET NLS_COMP = ''BINARY''';
END SET_NLS_PARAMETERS;
/

CREATE OR REPLACE PACKAGE ORVEN.PKG_ORVEN AS
    -- The session's current company; null until the first SET_EMPRESA.
    PROCEDURE SET_EMPRESA(P_CODIGO_EMPRESA IN NUMBER);
    FUNCTION GET_EMPRESA RETURN NUMBER;
END PKG_ORVEN;
/

CREATE OR REPLACE PACKAGE BODY ORVEN.PKG_ORVEN AS
    G_EMPRESA NUMBER;

    PROCEDURE SET_EMPRESA(P_CODIGO_EMPRESA IN NUMBER) IS
    BEGIN
        G_EMPRESA := P_CODIGO_EMPRESA;
    END SET_EMPRESA;

    FUNCTION GET_EMPRESA RETURN NUMBER IS
    BEGIN
        RETURN G_EMPRESA;
    END GET_EMPRESA;
END PKG_ORVEN;
/

-- 1 when the session's user may see the company, else 0.
CREATE OR REPLACE FUNCTION ORVEN.PERMISSAO_EMPRESA(P_CODIGO_EMPRESA IN NUMBER) RETURN NUMBER AS
    V_EXISTE NUMBER;
BEGIN
    SELECT COUNT(*)
      INTO V_EXISTE
      FROM ORVEN.USUARIO_EMPRESA
     WHERE USUARIO = USER
       AND CODIGO_EMPRESA = P_CODIGO_EMPRESA;
    RETURN CASE WHEN V_EXISTE > 0 THEN 1 ELSE 0 END;
END PERMISSAO_EMPRESA;
/

-- P_DATA_HORA minus P_DATA_HORA_ANTERIOR in days, the time of day as the fraction; null when either is
-- null. Called with a chamber's opening and then its closing, it gives the time in the cold (positive).
CREATE OR REPLACE FUNCTION ORVEN.DIFERENCA_DATA_HORA(P_DATA_HORA IN DATE, P_DATA_HORA_ANTERIOR IN DATE)
    RETURN NUMBER AS
BEGIN
    RETURN P_DATA_HORA - P_DATA_HORA_ANTERIOR;
END DIFERENCA_DATA_HORA;
/

-- A duration in days as hours and minutes written hh.mm (5 h 30 min is 5.30): rounded to whole
-- seconds first, then to the minute with half a minute up, as the embedded database does (a date
-- difference of n min 30 s is not exact in days, in decimal or in binary).
CREATE OR REPLACE FUNCTION ORVEN.HORAS(P_DIAS IN NUMBER) RETURN NUMBER AS
    V_SEGUNDOS NUMBER;
    V_MINUTOS  NUMBER;
BEGIN
    IF P_DIAS IS NULL THEN
        RETURN NULL;
    END IF;
    V_SEGUNDOS := ROUND(ABS(P_DIAS) * 86400);
    V_MINUTOS := ROUND(V_SEGUNDOS / 60);
    RETURN SIGN(P_DIAS) * (TRUNC(V_MINUTOS / 60) + MOD(V_MINUTOS, 60) / 100);
END HORAS;
/

------------------------------------------------------------------------------------------------------
-- WM_CONCAT: the comma-joined values of a group, as the report queries call it. Oracle 12c dropped
-- the undocumented WMSYS.WM_CONCAT; this user-defined aggregate of the plant's schema takes its place
-- under the same name (public synonym). Nulls are skipped. The values come out in an order of their
-- own, never in the order the rows arrive (which no statement fixes): shorter values first, then by
-- their bytes, so whole numbers are in numeric order; the embedded database's WM_CONCAT sorts alike.
-- The list stops at 4000 characters, the longest text SQL returns (the reports print far less).
------------------------------------------------------------------------------------------------------

CREATE OR REPLACE TYPE ORVEN.WM_CONCAT_IMPL AS OBJECT (
    V_VALORES SYS.ODCIVARCHAR2LIST,
    STATIC FUNCTION ODCIAggregateInitialize(P_CONTEXTO IN OUT ORVEN.WM_CONCAT_IMPL) RETURN NUMBER,
    MEMBER FUNCTION ODCIAggregateIterate(SELF IN OUT ORVEN.WM_CONCAT_IMPL, P_VALOR IN VARCHAR2) RETURN NUMBER,
    MEMBER FUNCTION ODCIAggregateTerminate(SELF IN ORVEN.WM_CONCAT_IMPL, P_LISTA OUT VARCHAR2,
                                           P_FLAGS IN NUMBER) RETURN NUMBER,
    MEMBER FUNCTION ODCIAggregateMerge(SELF IN OUT ORVEN.WM_CONCAT_IMPL, P_OUTRO IN ORVEN.WM_CONCAT_IMPL)
        RETURN NUMBER
);
/

CREATE OR REPLACE TYPE BODY ORVEN.WM_CONCAT_IMPL AS
    STATIC FUNCTION ODCIAggregateInitialize(P_CONTEXTO IN OUT ORVEN.WM_CONCAT_IMPL) RETURN NUMBER IS
    BEGIN
        P_CONTEXTO := ORVEN.WM_CONCAT_IMPL(SYS.ODCIVARCHAR2LIST());
        RETURN ODCIConst.Success;
    END ODCIAggregateInitialize;

    MEMBER FUNCTION ODCIAggregateIterate(SELF IN OUT ORVEN.WM_CONCAT_IMPL, P_VALOR IN VARCHAR2) RETURN NUMBER IS
    BEGIN
        IF P_VALOR IS NOT NULL THEN
            SELF.V_VALORES.EXTEND;
            SELF.V_VALORES(SELF.V_VALORES.COUNT) := SUBSTR(P_VALOR, 1, 4000);
        END IF;
        RETURN ODCIConst.Success;
    END ODCIAggregateIterate;

    MEMBER FUNCTION ODCIAggregateTerminate(SELF IN ORVEN.WM_CONCAT_IMPL, P_LISTA OUT VARCHAR2,
                                           P_FLAGS IN NUMBER) RETURN NUMBER IS
    BEGIN
        SELECT SUBSTR(LISTAGG(COLUMN_VALUE, ',') WITHIN GROUP (
                          ORDER BY LENGTHB(COLUMN_VALUE), NLSSORT(COLUMN_VALUE, 'NLS_SORT=BINARY')), 1, 4000)
          INTO P_LISTA
          FROM TABLE(SELF.V_VALORES);
        RETURN ODCIConst.Success;
    END ODCIAggregateTerminate;

    MEMBER FUNCTION ODCIAggregateMerge(SELF IN OUT ORVEN.WM_CONCAT_IMPL, P_OUTRO IN ORVEN.WM_CONCAT_IMPL)
        RETURN NUMBER IS
    BEGIN
        FOR I IN 1 .. P_OUTRO.V_VALORES.COUNT LOOP
            SELF.V_VALORES.EXTEND;
            SELF.V_VALORES(SELF.V_VALORES.COUNT) := P_OUTRO.V_VALORES(I);
        END LOOP;
        RETURN ODCIConst.Success;
    END ODCIAggregateMerge;
END;
/

CREATE OR REPLACE FUNCTION ORVEN.WM_CONCAT(P_VALOR IN VARCHAR2) RETURN VARCHAR2
    PARALLEL_ENABLE AGGREGATE USING ORVEN.WM_CONCAT_IMPL;
/

CREATE OR REPLACE PUBLIC SYNONYM WM_CONCAT FOR ORVEN.WM_CONCAT;

------------------------------------------------------------------------------------------------------
-- ORVEN_PEC.PKG_DESTINO_ABATE: destinations a carcass side still conforms to
------------------------------------------------------------------------------------------------------

CREATE OR REPLACE PACKAGE ORVEN_PEC.PKG_DESTINO_ABATE AS
    -- After the pH reading. Without a band: the whole carcass (in half-carcass mode, the destinations
    -- both sides conform to).
    FUNCTION CONCATENA_DESTINO(P_ID_REGISTRO_ABATE IN NUMBER, P_BANDA IN VARCHAR2 DEFAULT NULL) RETURN VARCHAR2;
    -- When the side entered the chamber.
    FUNCTION CONCATENA_DESTINO_CAMARA(P_ID_REGISTRO_ABATE IN NUMBER, P_BANDA IN VARCHAR2) RETURN VARCHAR2;
END PKG_DESTINO_ABATE;
/

CREATE OR REPLACE PACKAGE BODY ORVEN_PEC.PKG_DESTINO_ABATE AS
    PROCEDURE CHECA_BANDA(P_BANDA IN VARCHAR2) IS
    BEGIN
        IF P_BANDA IS NOT NULL AND P_BANDA NOT IN ('A', 'B', 'AB') THEN
            RAISE_APPLICATION_ERROR(-20001, 'Banda inválida: ''' || P_BANDA || '''. Use ''A'', ''B'' ou ''AB''.');
        END IF;
    END CHECA_BANDA;

    FUNCTION DESTINOS_DA_BANDA(P_ID IN NUMBER, P_ETAPA IN VARCHAR2, P_BANDA IN VARCHAR2) RETURN VARCHAR2 IS
        V_LISTA VARCHAR2(4000);
    BEGIN
        SELECT LISTAGG(D.SIGLA, ',') WITHIN GROUP (ORDER BY NVL(D.PRIORIDADE, 9999), D.SIGLA)
          INTO V_LISTA
          FROM ORVEN_PEC.CONFORMIDADE_DESTINO C
          JOIN ORVEN_PEC.DESTINO_ABATE D ON D.ID_DESTINO_ABATE = C.ID_DESTINO_ABATE
         WHERE C.ID_REGISTRO_ABATE = P_ID
           AND C.ETAPA = P_ETAPA
           AND C.BANDA = P_BANDA;
        RETURN V_LISTA;
    END DESTINOS_DA_BANDA;

    FUNCTION CONCATENA_DESTINO(P_ID_REGISTRO_ABATE IN NUMBER, P_BANDA IN VARCHAR2 DEFAULT NULL) RETURN VARCHAR2 IS
        V_MODO  NUMBER;
        V_LISTA VARCHAR2(4000);
    BEGIN
        CHECA_BANDA(P_BANDA);
        IF P_ID_REGISTRO_ABATE IS NULL THEN
            RETURN NULL;
        END IF;
        IF P_BANDA IS NOT NULL THEN
            RETURN DESTINOS_DA_BANDA(P_ID_REGISTRO_ABATE, 'PH', P_BANDA);
        END IF;
        BEGIN
            SELECT P.UTILIZA_DESCLASSIFICACAO_BANDA
              INTO V_MODO
              FROM ORVEN_PEC.REGISTRO_ABATE R
              LEFT JOIN ORVEN_PEC.PARAMETROS P ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA
             WHERE R.ID_REGISTRO_ABATE = P_ID_REGISTRO_ABATE;
        EXCEPTION
            WHEN NO_DATA_FOUND THEN
                RETURN NULL;
        END;
        IF NVL(V_MODO, 0) <> 1 THEN
            RETURN DESTINOS_DA_BANDA(P_ID_REGISTRO_ABATE, 'PH', 'AB');
        END IF;
        SELECT LISTAGG(D.SIGLA, ',') WITHIN GROUP (ORDER BY NVL(D.PRIORIDADE, 9999), D.SIGLA)
          INTO V_LISTA
          FROM ORVEN_PEC.DESTINO_ABATE D
         WHERE EXISTS (SELECT 1 FROM ORVEN_PEC.CONFORMIDADE_DESTINO C
                        WHERE C.ID_REGISTRO_ABATE = P_ID_REGISTRO_ABATE AND C.ETAPA = 'PH' AND C.BANDA = 'A'
                          AND C.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE)
           AND EXISTS (SELECT 1 FROM ORVEN_PEC.CONFORMIDADE_DESTINO C
                        WHERE C.ID_REGISTRO_ABATE = P_ID_REGISTRO_ABATE AND C.ETAPA = 'PH' AND C.BANDA = 'B'
                          AND C.ID_DESTINO_ABATE = D.ID_DESTINO_ABATE);
        RETURN V_LISTA;
    END CONCATENA_DESTINO;

    FUNCTION CONCATENA_DESTINO_CAMARA(P_ID_REGISTRO_ABATE IN NUMBER, P_BANDA IN VARCHAR2) RETURN VARCHAR2 IS
    BEGIN
        CHECA_BANDA(P_BANDA);
        IF P_ID_REGISTRO_ABATE IS NULL OR P_BANDA IS NULL THEN
            RETURN NULL;
        END IF;
        RETURN DESTINOS_DA_BANDA(P_ID_REGISTRO_ABATE, 'CAM', P_BANDA);
    END CONCATENA_DESTINO_CAMARA;
END PKG_DESTINO_ABATE;
/

------------------------------------------------------------------------------------------------------
-- ORVEN_PEC.PKG_HISTORICO_ANOMALIA: anomaly codes of a carcass side at control points
------------------------------------------------------------------------------------------------------

CREATE OR REPLACE PACKAGE ORVEN_PEC.PKG_HISTORICO_ANOMALIA AS
    -- Codes recorded at P_PONTO and at every point before it (a point missing from the view counts as
    -- order 0), each once, in control-point order; P_SOMENTE_REPROVADAS = 1 keeps only results NR and
    -- NE; P_SOMENTE_PONTO = 1 keeps only the codes recorded at P_PONTO itself.
    FUNCTION CONCATENA_ANOMALIAS_PONTO_CTRL(P_ID_REGISTRO_ABATE IN NUMBER, P_PONTO IN VARCHAR2,
                                            P_SOMENTE_REPROVADAS IN NUMBER, P_SOMENTE_PONTO IN NUMBER,
                                            P_BANDA IN VARCHAR2) RETURN VARCHAR2;
    -- Codes recorded at the points after P_PONTO; P_INCLUI_PONTO = 1 adds P_PONTO itself.
    FUNCTION CONCAT_ANOMALIAS_MAIOR_Q_PONTO(P_ID_REGISTRO_ABATE IN NUMBER, P_PONTO IN VARCHAR2,
                                            P_SOMENTE_REPROVADAS IN NUMBER, P_INCLUI_PONTO IN NUMBER,
                                            P_BANDA IN VARCHAR2) RETURN VARCHAR2;
END PKG_HISTORICO_ANOMALIA;
/

CREATE OR REPLACE PACKAGE BODY ORVEN_PEC.PKG_HISTORICO_ANOMALIA AS
    PROCEDURE CHECA_CHAVE(P_VALOR IN NUMBER, P_NOME IN VARCHAR2) IS
    BEGIN
        IF P_VALOR IS NULL OR P_VALOR NOT IN (0, 1) THEN
            RAISE_APPLICATION_ERROR(-20001, 'O parâmetro ' || P_NOME || ' deve ser 0 ou 1.');
        END IF;
    END CHECA_CHAVE;

    PROCEDURE CHECA_BANDA(P_BANDA IN VARCHAR2) IS
    BEGIN
        IF P_BANDA IS NOT NULL AND P_BANDA NOT IN ('A', 'B', 'AB') THEN
            RAISE_APPLICATION_ERROR(-20001, 'Banda inválida: ''' || P_BANDA || '''. Use ''A'', ''B'' ou ''AB''.');
        END IF;
    END CHECA_BANDA;

    FUNCTION ORDEM_DO_PONTO(P_PONTO IN VARCHAR2) RETURN NUMBER IS
        V_ORDEM NUMBER;
    BEGIN
        SELECT ORDEM INTO V_ORDEM FROM ORVEN_PEC.PONTO_CONTROLE WHERE PONTO_CONTROLE = P_PONTO;
        RETURN V_ORDEM;
    EXCEPTION
        WHEN NO_DATA_FOUND THEN
            RAISE_APPLICATION_ERROR(-20001, 'Ponto de controle ''' || P_PONTO || ''' não cadastrado.');
    END ORDEM_DO_PONTO;

    FUNCTION ANOMALIAS(P_ID IN NUMBER, P_BANDA IN VARCHAR2, P_SOMENTE_REPROVADAS IN NUMBER,
                       P_PONTO IN VARCHAR2, P_DA_ORDEM IN NUMBER, P_ATE_ORDEM IN NUMBER) RETURN VARCHAR2 IS
        V_LISTA VARCHAR2(4000);
    BEGIN
        -- Each code once, at the first point where it was recorded; codes of one point ascending.
        SELECT LISTAGG(CODIGO_MOTIVO, ',') WITHIN GROUP (ORDER BY ORDEM, CODIGO_MOTIVO)
          INTO V_LISTA
          FROM (SELECT H.CODIGO_MOTIVO, MIN(NVL(V.ORDEM, 0)) ORDEM
                  FROM ORVEN_PEC.HISTORICO_ANOMALIA H
                  LEFT JOIN ORVEN_PEC.V_DESCRICAO_PONTO_CONTROLE V ON V.PONTO_CONTROLE = H.PONTO_CONTROLE
                 WHERE H.ID_REGISTRO_ABATE = P_ID
                   AND H.BANDA = P_BANDA
                   AND (P_SOMENTE_REPROVADAS = 0 OR H.RESULTADO_CLASSIFICACAO IN ('NR', 'NE'))
                   AND (H.PONTO_CONTROLE = P_PONTO OR NVL(V.ORDEM, 0) BETWEEN P_DA_ORDEM AND P_ATE_ORDEM)
                 GROUP BY H.CODIGO_MOTIVO);
        RETURN V_LISTA;
    END ANOMALIAS;

    FUNCTION CONCATENA_ANOMALIAS_PONTO_CTRL(P_ID_REGISTRO_ABATE IN NUMBER, P_PONTO IN VARCHAR2,
                                            P_SOMENTE_REPROVADAS IN NUMBER, P_SOMENTE_PONTO IN NUMBER,
                                            P_BANDA IN VARCHAR2) RETURN VARCHAR2 IS
        V_ORDEM NUMBER;
    BEGIN
        CHECA_CHAVE(P_SOMENTE_REPROVADAS, 'de resultados desclassificantes');
        CHECA_CHAVE(P_SOMENTE_PONTO, 'de somente o ponto informado');
        CHECA_BANDA(P_BANDA);
        V_ORDEM := ORDEM_DO_PONTO(P_PONTO);
        IF P_ID_REGISTRO_ABATE IS NULL OR P_BANDA IS NULL THEN
            RETURN NULL;
        END IF;
        IF P_SOMENTE_PONTO = 1 THEN
            RETURN ANOMALIAS(P_ID_REGISTRO_ABATE, P_BANDA, P_SOMENTE_REPROVADAS, P_PONTO, 1, 0);
        END IF;
        RETURN ANOMALIAS(P_ID_REGISTRO_ABATE, P_BANDA, P_SOMENTE_REPROVADAS, P_PONTO, -1000000, V_ORDEM);
    END CONCATENA_ANOMALIAS_PONTO_CTRL;

    FUNCTION CONCAT_ANOMALIAS_MAIOR_Q_PONTO(P_ID_REGISTRO_ABATE IN NUMBER, P_PONTO IN VARCHAR2,
                                            P_SOMENTE_REPROVADAS IN NUMBER, P_INCLUI_PONTO IN NUMBER,
                                            P_BANDA IN VARCHAR2) RETURN VARCHAR2 IS
        V_ORDEM NUMBER;
    BEGIN
        CHECA_CHAVE(P_SOMENTE_REPROVADAS, 'de resultados desclassificantes');
        CHECA_CHAVE(P_INCLUI_PONTO, 'do próprio ponto');
        CHECA_BANDA(P_BANDA);
        V_ORDEM := ORDEM_DO_PONTO(P_PONTO);
        IF P_ID_REGISTRO_ABATE IS NULL OR P_BANDA IS NULL THEN
            RETURN NULL;
        END IF;
        RETURN ANOMALIAS(P_ID_REGISTRO_ABATE, P_BANDA, P_SOMENTE_REPROVADAS,
                         CASE WHEN P_INCLUI_PONTO = 1 THEN P_PONTO END, V_ORDEM + 1, 1000000);
    END CONCAT_ANOMALIAS_MAIOR_Q_PONTO;
END PKG_HISTORICO_ANOMALIA;
/

------------------------------------------------------------------------------------------------------
-- ORVEN_PEC.PKG_ORDEM_COMPRA_GADO and PKG_LOTE_ABATE
------------------------------------------------------------------------------------------------------

CREATE OR REPLACE PACKAGE ORVEN_PEC.PKG_ORDEM_COMPRA_GADO AS
    -- Carcasses slaughtered on the day of P_DATA_ABATE from traced purchase orders of the line.
    FUNCTION TOTAL_ABATIDO_RASTREADO(P_ID_LINHA_PRODUCAO IN NUMBER, P_DATA_ABATE IN DATE) RETURN NUMBER;
END PKG_ORDEM_COMPRA_GADO;
/

CREATE OR REPLACE PACKAGE BODY ORVEN_PEC.PKG_ORDEM_COMPRA_GADO AS
    FUNCTION TOTAL_ABATIDO_RASTREADO(P_ID_LINHA_PRODUCAO IN NUMBER, P_DATA_ABATE IN DATE) RETURN NUMBER IS
        V_TOTAL NUMBER;
    BEGIN
        SELECT COUNT(*)
          INTO V_TOTAL
          FROM ORVEN_PEC.REGISTRO_ABATE R
          JOIN ORVEN_PEC.LOTE_ABATE L ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
          JOIN ORVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
         WHERE OC.ID_LINHA_PRODUCAO = P_ID_LINHA_PRODUCAO
           AND OC.RASTREADO = 1
           AND R.DATA_ABATE >= TRUNC(P_DATA_ABATE)
           AND R.DATA_ABATE < TRUNC(P_DATA_ABATE) + 1;
        RETURN V_TOTAL;
    END TOTAL_ABATIDO_RASTREADO;
END PKG_ORDEM_COMPRA_GADO;
/

CREATE OR REPLACE PACKAGE ORVEN_PEC.PKG_LOTE_ABATE AS
    -- The farmer who sold the lot's cattle (its purchase order's), or null.
    FUNCTION NOME_PECUARISTA_LOTE(P_ID_LOTE_ABATE IN NUMBER) RETURN VARCHAR2;
    -- The farm the lot came from, or null.
    FUNCTION PROPRIEDADE_RURAL_LOTE(P_ID_LOTE_ABATE IN NUMBER) RETURN VARCHAR2;
END PKG_LOTE_ABATE;
/

CREATE OR REPLACE PACKAGE BODY ORVEN_PEC.PKG_LOTE_ABATE AS
    FUNCTION NOME_PECUARISTA_LOTE(P_ID_LOTE_ABATE IN NUMBER) RETURN VARCHAR2 IS
        V_NOME ORVEN_VEN.ENTIDADE.NOME%TYPE;
    BEGIN
        SELECT E.NOME
          INTO V_NOME
          FROM ORVEN_PEC.LOTE_ABATE L
          JOIN ORVEN_PEC.ORDEM_COMPRA_GADO OC ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
          JOIN ORVEN_VEN.ENTIDADE E ON E.ID_ENTIDADE = OC.ID_ENTIDADE_PECUARISTA
         WHERE L.ID_LOTE_ABATE = P_ID_LOTE_ABATE;
        RETURN V_NOME;
    EXCEPTION
        WHEN NO_DATA_FOUND THEN
            RETURN NULL;
    END NOME_PECUARISTA_LOTE;

    FUNCTION PROPRIEDADE_RURAL_LOTE(P_ID_LOTE_ABATE IN NUMBER) RETURN VARCHAR2 IS
        V_NOME ORVEN_PEC.PROPRIEDADE_RURAL.NOME%TYPE;
    BEGIN
        SELECT P.NOME
          INTO V_NOME
          FROM ORVEN_PEC.LOTE_ABATE L
          JOIN ORVEN_PEC.PROPRIEDADE_RURAL P ON P.ID_PROPRIEDADE_RURAL = L.ID_PROPRIEDADE_RURAL
         WHERE L.ID_LOTE_ABATE = P_ID_LOTE_ABATE;
        RETURN V_NOME;
    EXCEPTION
        WHEN NO_DATA_FOUND THEN
            RETURN NULL;
    END PROPRIEDADE_RURAL_LOTE;
END PKG_LOTE_ABATE;
/

------------------------------------------------------------------------------------------------------
-- Every object of the plant's schemas compiled: otherwise stop here with their names.
------------------------------------------------------------------------------------------------------

DECLARE
    V_INVALIDOS VARCHAR2(4000);
BEGIN
    FOR O IN (SELECT OWNER || '.' || OBJECT_NAME || ' (' || OBJECT_TYPE || ')' NOME
                FROM DBA_OBJECTS
               WHERE OWNER IN ('ORVEN', 'ORVEN_FIS', 'ORVEN_VEN', 'ORVEN_PCP', 'ORVEN_MAT', 'ORVEN_PEC')
                 AND STATUS <> 'VALID'
               ORDER BY OWNER, OBJECT_NAME, OBJECT_TYPE)
    LOOP
        V_INVALIDOS := SUBSTR(V_INVALIDOS || CASE WHEN V_INVALIDOS IS NOT NULL THEN ', ' END || O.NOME, 1, 3000);
    END LOOP;
    IF V_INVALIDOS IS NOT NULL THEN
        RAISE_APPLICATION_ERROR(-20000, 'Objetos inválidos no esquema da planta (SHOW ERRORS mostra o motivo): '
                                        || V_INVALIDOS);
    END IF;
END;
/
