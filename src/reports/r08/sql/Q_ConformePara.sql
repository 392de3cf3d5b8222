SELECT X.CLASSIFICACAO_RASTREABILIDADE,
       X.DESCRICAO
  FROM (SELECT DISTINCT
               D.SIGLA                         CLASSIFICACAO_RASTREABILIDADE,
               D.SIGLA || ' - ' || D.DESCRICAO DESCRICAO,
               1                               ORDEM
          FROM ORVEN_PEC.DESTINO_ABATE D
         WHERE D.SIGLA IN (SELECT K7.CARACTER
                             FROM ORVEN.CLAUSULA_IN K7
                            WHERE K7.CHAVE = 7)
        UNION ALL
        SELECT 'GRAX'                          CLASSIFICACAO_RASTREABILIDADE,
               'GRAX' || ' - ' || 'GRAXARIA'   DESCRICAO,
               2                               ORDEM
          FROM DUAL
         WHERE 'GRAX' IN (SELECT K7.CARACTER
                            FROM ORVEN.CLAUSULA_IN K7
                           WHERE K7.CHAVE = 7)) X
 ORDER BY X.ORDEM,
          X.CLASSIFICACAO_RASTREABILIDADE,
          X.DESCRICAO
