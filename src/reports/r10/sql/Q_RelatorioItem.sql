SELECT /*PRG#8431*/ DISTINCT
       H.ID_CAMARA,
       C.CODIGO_CAMARA,
       C.NUMERO_CAMARA || ' - ' || C.DESCRICAO DESCRICAO_CAMARA,
       X.LOTE,
       X.SEQUENCIAL,
       X.BANDA,
       X.NUMERO_DIA,
       X.VALOR_PH,
       X.STATUS1,
       X.STATUS,
       X.SEQUENCIA_ABATE,
       X.CLASSIFICACAO_RASTREABILIDADE,
       X.PROCEDENCIA,
       X.ANOMALIAS,
       X.ID_HISTORICO_ABERTURA_CAMARA
  FROM (
        SELECT I.ID_HISTORICO_ABERTURA_CAMARA,
               L.SEQUENCIA                                  LOTE,
               R.SEQUENCIA_ABATE                            SEQUENCIAL,
               'A'                                          BANDA,
               NVL(D.NUMERO_DIA, R.NUMERO_BRINCO)           NUMERO_DIA,
               I.VALOR_PH,
               I.RESULTADO_CLASSIFICACAO                    STATUS1,
               SUBSTR(CASE
                        WHEN T.GRAXARIA = 1 THEN T.MOTIVO_DESCLASSIFICACAO
                        ELSE ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE,
                                                                           CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 THEN 'A' ELSE 'AB' END)
                      END, 1, 100)                          STATUS,
               R.SEQUENCIA_ABATE || '-' || 'A'              SEQUENCIA_ABATE,
               DA.CLASSIFICACAO_RASTREABILIDADE,
               DA.SIGLA                                     PROCEDENCIA,
               SUBSTR(ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(
                        R.ID_REGISTRO_ABATE, 'PH', 0, 0,
                        CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 THEN 'A' ELSE 'AB' END), 1, 40) ANOMALIAS
          FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
         INNER JOIN ORVEN_PEC.REGISTRO_ABATE R
            ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
         INNER JOIN ORVEN_PEC.LOTE_ABATE L
            ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
          LEFT OUTER JOIN ORVEN_PEC.DIA D
            ON D.ID_DIA = R.ID_DIA
         INNER JOIN ORVEN_PEC.DESTINO_ABATE DA
            ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH, L.ID_DESTINO_ABATE)
         INNER JOIN ORVEN_PEC.TIPIFICACAO_GADO T
            ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
         INNER JOIN ORVEN_PEC.PARAMETROS P
            ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA
         WHERE I.BANDA = 1
           AND I.ID_HISTORICO_ABERTURA_CAMARA = :Id_Historico_Abertura_Camara
           AND (   (:SITUACAO = 0 AND R.RESULTADO_CLASSIFICACAO = 'EX')
                OR (:SITUACAO = 1 AND R.RESULTADO_CLASSIFICACAO <> 'EX')
                OR :SITUACAO = 2)
           AND (   :FILTRARPROCEDENCIA = 0
                OR (    :FILTRARPROCEDENCIA = 1
                    AND DA.SIGLA IN (SELECT K3.CARACTER
                                       FROM ORVEN.CLAUSULA_IN K3
                                      WHERE K3.CHAVE = 3)))
           AND (   :FILTRARLOTE = 0
                OR (    :FILTRARLOTE = 1
                    AND L.SEQUENCIA IN (SELECT K4.NUMERO
                                          FROM ORVEN.CLAUSULA_IN K4
                                         WHERE K4.CHAVE = 4)))
         UNION ALL
        SELECT I.ID_HISTORICO_ABERTURA_CAMARA,
               L.SEQUENCIA                                  LOTE,
               R.SEQUENCIA_ABATE                            SEQUENCIAL,
               'B'                                          BANDA,
               NVL(D.NUMERO_DIA, R.NUMERO_BRINCO)           NUMERO_DIA,
               I.VALOR_PH,
               I.RESULTADO_CLASSIFICACAO                    STATUS1,
               SUBSTR(CASE
                        WHEN T.GRAXARIA = 1 THEN T.MOTIVO_DESCLASSIFICACAO
                        ELSE ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE,
                                                                           CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 THEN 'B' ELSE 'AB' END)
                      END, 1, 100)                          STATUS,
               R.SEQUENCIA_ABATE || '-' || 'B'              SEQUENCIA_ABATE,
               DA.CLASSIFICACAO_RASTREABILIDADE,
               DA.SIGLA                                     PROCEDENCIA,
               SUBSTR(ORVEN_PEC.PKG_HISTORICO_ANOMALIA.CONCATENA_ANOMALIAS_PONTO_CTRL(
                        R.ID_REGISTRO_ABATE, 'PH', 0, 0,
                        CASE WHEN P.UTILIZA_DESCLASSIFICACAO_BANDA = 1 THEN 'B' ELSE 'AB' END), 1, 40) ANOMALIAS
          FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
         INNER JOIN ORVEN_PEC.REGISTRO_ABATE R
            ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
         INNER JOIN ORVEN_PEC.LOTE_ABATE L
            ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
          LEFT OUTER JOIN ORVEN_PEC.DIA D
            ON D.ID_DIA = R.ID_DIA
         INNER JOIN ORVEN_PEC.DESTINO_ABATE DA
            ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH_B, NVL(R.PROCEDENCIA_PH, L.ID_DESTINO_ABATE))
         INNER JOIN ORVEN_PEC.TIPIFICACAO_GADO T
            ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
         INNER JOIN ORVEN_PEC.PARAMETROS P
            ON P.CODIGO_EMPRESA = R.CODIGO_EMPRESA
         WHERE I.BANDA = 2
           AND I.ID_HISTORICO_ABERTURA_CAMARA = :Id_Historico_Abertura_Camara
           AND (   (:SITUACAO = 0 AND R.RESULTADO_CLASSIFICACAO = 'EX')
                OR (:SITUACAO = 1 AND R.RESULTADO_CLASSIFICACAO <> 'EX')
                OR :SITUACAO = 2)
           AND (   :FILTRARPROCEDENCIA = 0
                OR (    :FILTRARPROCEDENCIA = 1
                    AND DA.SIGLA IN (SELECT K3.CARACTER
                                       FROM ORVEN.CLAUSULA_IN K3
                                      WHERE K3.CHAVE = 3)))
           AND (   :FILTRARLOTE = 0
                OR (    :FILTRARLOTE = 1
                    AND L.SEQUENCIA IN (SELECT K4.NUMERO
                                          FROM ORVEN.CLAUSULA_IN K4
                                         WHERE K4.CHAVE = 4)))
       ) X
 INNER JOIN ORVEN_PEC.HISTORICO_ABERTURA_CAMARA H
    ON H.ID_HISTORICO_ABERTURA_CAMARA = X.ID_HISTORICO_ABERTURA_CAMARA
 INNER JOIN ORVEN_MAT.CAMARA C
    ON C.ID_CAMARA = H.ID_CAMARA
 WHERE H.ID_CAMARA = :id_camara
 ORDER BY LOTE,
          SEQUENCIAL,
          BANDA
