SELECT /*PRG# 8425*/
       X.SIF,
       X.DESCRICAO_LINHA,
       ORVEN_PEC.PKG_ORDEM_COMPRA_GADO.TOTAL_ABATIDO_RASTREADO(:ID_LINHA_PRODUCAO, :DATA_ABATE) TOTAL_ABATIDO,
       X.DATA_ABATE,
       X.ID_LINHA_PRODUCAO,
       H.DATA_FECHAMENTO_CAMARA,
       NVL(H.DATA_FECHAMENTO_CAMARA, SYSDATE)                  DATA,
       X.ID_CAMARA,
       X.NUMERO_CAMARA,
       X.CAMARA,
       CASE WHEN H.MATURACAO = 1 THEN 'MATURAÇÃO' ELSE 'SEM MATURAÇÃO' END DESC_MATURACAO,
       TRIM(USER)                                              USUARIO,
       (SELECT NVL(SUBSTR(WM_CONCAT(K1.NUMERO), 1, 160), '<Todas>')
          FROM ORVEN.CLAUSULA_IN K1
         WHERE K1.CHAVE = 1)                                   DESCRICAOFILTROCAMARA,
       COUNT(*)                                                TOTAL_CAMARA
  FROM (
        SELECT 'Serviço de Inspeção Federal - ' ||
               CASE
                 WHEN LP.SIF IS NOT NULL AND LP.LOCAL_PRODUCAO IS NOT NULL
                 THEN LP.SIF || ' - ' || LP.LOCAL_PRODUCAO
                 ELSE EMP.SIF || ' - ' || NVL(LP.LOCAL_PRODUCAO, EMP.CIDADE || '-' || EMP.UF)
               END                                          SIF,
               LP.ID_LINHA_PRODUCAO || ' - ' || LP.DESCRICAO DESCRICAO_LINHA,
               L.DATA                                       DATA_ABATE,
               LP.ID_LINHA_PRODUCAO,
               C.ID_CAMARA,
               C.NUMERO_CAMARA,
               C.NUMERO_CAMARA || ' - ' || C.DESCRICAO      CAMARA
          FROM ORVEN_PEC.REGISTRO_ABATE R
         INNER JOIN ORVEN_PEC.LOTE_ABATE L
            ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
         INNER JOIN ORVEN_PEC.ORDEM_COMPRA_GADO OC
            ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
         INNER JOIN ORVEN_PCP.LINHA_PRODUCAO LP
            ON LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO
         INNER JOIN ORVEN_FIS.EMPRESA EMP
            ON EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
         INNER JOIN ORVEN_MAT.ENDERECO_ALMOXARIFADO EA
            ON EA.ID_ENDERECO_ALMOXARIFADO = R.ID_ENDERECO_ALMOXARIFADO
         INNER JOIN ORVEN_MAT.CAMARA C
            ON C.ID_CAMARA = EA.ID_CAMARA
         INNER JOIN ORVEN_PEC.DESTINO_ABATE D
            ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA, NVL(R.PROCEDENCIA_CLASSFINAL, L.ID_DESTINO_ABATE))
         WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
           AND OC.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND R.DATA_ABATE = :DATA_ABATE
           AND C.ATIVO = 1
           AND C.TIPO_CAMARA = 'C'
           AND (   C.CODIGO_CAMARA IN (SELECT K1.NUMERO
                                         FROM ORVEN.CLAUSULA_IN K1
                                        WHERE K1.CHAVE = 1)
                OR NOT EXISTS (SELECT 1
                                 FROM ORVEN.CLAUSULA_IN K1
                                WHERE K1.CHAVE = 1))
           AND (   :filtrarProcedencia = 0
                OR (    :filtrarProcedencia = 1
                    AND D.SIGLA IN (SELECT K3.CARACTER
                                      FROM ORVEN.CLAUSULA_IN K3
                                     WHERE K3.CHAVE = 3)))
           AND (   :FILTRARLOTE = 0
                OR (    :FILTRARLOTE = 1
                    AND L.SEQUENCIA IN (SELECT K4.NUMERO
                                          FROM ORVEN.CLAUSULA_IN K4
                                         WHERE K4.CHAVE = 4)))
        UNION ALL
        SELECT 'Serviço de Inspeção Federal - ' ||
               CASE
                 WHEN LP.SIF IS NOT NULL AND LP.LOCAL_PRODUCAO IS NOT NULL
                 THEN LP.SIF || ' - ' || LP.LOCAL_PRODUCAO
                 ELSE EMP.SIF || ' - ' || NVL(LP.LOCAL_PRODUCAO, EMP.CIDADE || '-' || EMP.UF)
               END                                          SIF,
               LP.ID_LINHA_PRODUCAO || ' - ' || LP.DESCRICAO DESCRICAO_LINHA,
               L.DATA                                       DATA_ABATE,
               LP.ID_LINHA_PRODUCAO,
               C.ID_CAMARA,
               C.NUMERO_CAMARA,
               C.NUMERO_CAMARA || ' - ' || C.DESCRICAO      CAMARA
          FROM ORVEN_PEC.REGISTRO_ABATE R
         INNER JOIN ORVEN_PEC.LOTE_ABATE L
            ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
         INNER JOIN ORVEN_PEC.ORDEM_COMPRA_GADO OC
            ON OC.ID_ORDEM_COMPRA_GADO = L.ID_ORDEM_COMPRA_GADO
         INNER JOIN ORVEN_PCP.LINHA_PRODUCAO LP
            ON LP.ID_LINHA_PRODUCAO = OC.ID_LINHA_PRODUCAO
         INNER JOIN ORVEN_FIS.EMPRESA EMP
            ON EMP.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
         INNER JOIN ORVEN_MAT.ENDERECO_ALMOXARIFADO EA
            ON EA.ID_ENDERECO_ALMOXARIFADO = NVL(R.ID_ENDERECO_ALMOXARIFADO_B, R.ID_ENDERECO_ALMOXARIFADO)
         INNER JOIN ORVEN_MAT.CAMARA C
            ON C.ID_CAMARA = EA.ID_CAMARA
         INNER JOIN ORVEN_PEC.DESTINO_ABATE D
            ON D.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_CAMARA_B, NVL(R.PROCEDENCIA_CLASSFINAL_B, L.ID_DESTINO_ABATE))
         WHERE LP.ID_LINHA_PRODUCAO = :ID_LINHA_PRODUCAO
           AND OC.CODIGO_EMPRESA = LP.CODIGO_EMPRESA
           AND R.DATA_ABATE = :DATA_ABATE
           AND C.ATIVO = 1
           AND C.TIPO_CAMARA = 'C'
           AND (   C.CODIGO_CAMARA IN (SELECT K1.NUMERO
                                         FROM ORVEN.CLAUSULA_IN K1
                                        WHERE K1.CHAVE = 1)
                OR NOT EXISTS (SELECT 1
                                 FROM ORVEN.CLAUSULA_IN K1
                                WHERE K1.CHAVE = 1))
           AND (   :filtrarProcedencia = 0
                OR (    :filtrarProcedencia = 1
                    AND D.SIGLA IN (SELECT K3.CARACTER
                                      FROM ORVEN.CLAUSULA_IN K3
                                     WHERE K3.CHAVE = 3)))
           AND (   :FILTRARLOTE = 0
                OR (    :FILTRARLOTE = 1
                    AND L.SEQUENCIA IN (SELECT K4.NUMERO
                                          FROM ORVEN.CLAUSULA_IN K4
                                         WHERE K4.CHAVE = 4)))
       ) X
  LEFT JOIN ORVEN_PEC.HISTORICO_ABERTURA_CAMARA H
    ON H.ID_CAMARA = X.ID_CAMARA
   AND H.DATA_ABATE = :DATA_ABATE
 GROUP BY X.SIF,
          X.DESCRICAO_LINHA,
          X.DATA_ABATE,
          X.ID_LINHA_PRODUCAO,
          H.DATA_FECHAMENTO_CAMARA,
          X.ID_CAMARA,
          X.NUMERO_CAMARA,
          X.CAMARA,
          H.MATURACAO
 ORDER BY X.NUMERO_CAMARA,
          DATA,
          X.ID_CAMARA,
          H.MATURACAO
