SELECT /*PRG#8431*/
       Z.STATUS2                                          STATUS,
       Z.SITUACAO                                         SITUACAO,
       COUNT(Z.BANDA)                                     QUANTIDADE,
       SUM(COUNT(Z.BANDA)) OVER ()                        QTDE_TOTAL
  FROM (SELECT DISTINCT
               X.ID_HISTORICO_ABERTURA_CAMARA,
               X.LOTE_SEQ_BANDA,
               X.NUMERO_DIA,
               X.VALOR_PH,
               X.STATUS1,
               CASE
                 WHEN X.STATUS1 = 'EX' THEN 'Número de Carcaças Aprovadas:'
                 ELSE 'Número de Carcaças Reprovadas:'
               END                                        SITUACAO,
               X.STATUS2,
               X.BANDA
          FROM (
                SELECT I.ID_HISTORICO_ABERTURA_CAMARA,
                       TO_CHAR(L.SEQUENCIA, '00') || '-' || TO_CHAR(R.SEQUENCIA_ABATE, '0000') || '-' ||
                       I.BANDA                                     LOTE_SEQ_BANDA,
                       D.NUMERO_DIA,
                       I.VALOR_PH,
                       I.RESULTADO_CLASSIFICACAO                   STATUS1,
                       SUBSTR(CASE
                                WHEN T.GRAXARIA = 1 THEN T.MOTIVO_DESCLASSIFICACAO
                                ELSE ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE)
                              END, 1, 100)                         STATUS2,
                       I.BANDA
                  FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
                 INNER JOIN ORVEN_PEC.REGISTRO_ABATE R
                    ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
                 INNER JOIN ORVEN_PEC.LOTE_ABATE L
                    ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
                  LEFT OUTER JOIN ORVEN_PEC.DIA D
                    ON D.ID_DIA = R.ID_DIA
                 INNER JOIN ORVEN_PEC.TIPIFICACAO_GADO T
                    ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
                 INNER JOIN ORVEN_PEC.DESTINO_ABATE DA
                    ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH, L.ID_DESTINO_ABATE)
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
                       TO_CHAR(L.SEQUENCIA, '00') || '-' || TO_CHAR(R.SEQUENCIA_ABATE, '0000') || '-' ||
                       I.BANDA                                     LOTE_SEQ_BANDA,
                       D.NUMERO_DIA,
                       I.VALOR_PH,
                       I.RESULTADO_CLASSIFICACAO                   STATUS1,
                       SUBSTR(CASE
                                WHEN T.GRAXARIA = 1 THEN T.MOTIVO_DESCLASSIFICACAO
                                ELSE ORVEN_PEC.PKG_DESTINO_ABATE.CONCATENA_DESTINO(R.ID_REGISTRO_ABATE)
                              END, 1, 100)                         STATUS2,
                       I.BANDA
                  FROM ORVEN_PEC.HISTORICO_ABERTURA_CAMARA_ITEM I
                 INNER JOIN ORVEN_PEC.REGISTRO_ABATE R
                    ON R.ID_REGISTRO_ABATE = I.ID_REGISTRO_ABATE
                 INNER JOIN ORVEN_PEC.LOTE_ABATE L
                    ON L.ID_LOTE_ABATE = R.ID_LOTE_ABATE
                  LEFT OUTER JOIN ORVEN_PEC.DIA D
                    ON D.ID_DIA = R.ID_DIA
                 INNER JOIN ORVEN_PEC.TIPIFICACAO_GADO T
                    ON T.ID_TIPIFICACAO_GADO = R.ID_TIPIFICACAO
                 INNER JOIN ORVEN_PEC.DESTINO_ABATE DA
                    ON DA.ID_DESTINO_ABATE = NVL(R.PROCEDENCIA_PH_B, NVL(R.PROCEDENCIA_PH, L.ID_DESTINO_ABATE))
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
         WHERE H.ID_CAMARA = :id_camara) Z
 GROUP BY Z.SITUACAO,
          Z.STATUS2
 ORDER BY CASE WHEN Z.SITUACAO = 'Número de Carcaças Aprovadas:' THEN 1 ELSE 2 END,
          Z.STATUS2 NULLS FIRST
