SELECT X.CLASSIFICACAO_RASTREABILIDADE,
       X.DESCRICAO,
       X.PH,
       X.LIMITE_PH
  FROM (SELECT DISTINCT
               D.SIGLA                      CLASSIFICACAO_RASTREABILIDADE,
               D.SIGLA || ' - ' || D.DESCRICAO DESCRICAO,
               '<= ' || D.LIMITE_PH         PH,
               D.LIMITE_PH,
               D.PRIORIDADE
          FROM ORVEN_PEC.DESTINO_ABATE D
         WHERE D.SIGLA IN (SELECT K5.CARACTER
                             FROM ORVEN.CLAUSULA_IN K5
                            WHERE K5.CHAVE = 5)
           AND D.TIPO_DESTINO = 'P') X
 ORDER BY X.PRIORIDADE,
          X.CLASSIFICACAO_RASTREABILIDADE,
          X.DESCRICAO,
          X.LIMITE_PH
