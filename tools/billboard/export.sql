-- The billboard's leaderboards as one batch query over the uploaded records, for a bucket
-- too large for one process: the same ranking as `lanebeat-billboard export`.
--
-- Input (the caller binds them to the store):
--   records(key VARCHAR, body VARCHAR)      every object under "keyfable/remote/rank/"
--   export_params(now TIMESTAMP, top INT)   the export's UTC time and rows per list
-- Output, one row per list place (kind 'row') and per score band (kind 'band'):
--   kind, list, ranking, userId, userName, totalPoint, weekPoint, monthPoint, datetime,
--   country, head, percent, points
-- A record counts when its key is "keyfable/remote/rank/Y/M/D/<userId>.json" (no leading
-- zeros, a real date, not after the export's day) and its body is a JSON object whose
-- "userId" is that id, whose text members are text and whose points are whole int32 numbers.
-- Each player's latest record gives name, country, avatar and total; the latest record in
-- the export's week (UTC, from Monday) and month gives the week and month points. Ties go
-- to the smaller user id.
WITH params AS (
  SELECT CAST(now AS DATE) AS today,
         CAST(now AS DATE) - CAST(isodow(CAST(now AS DATE)) - 1 AS INTEGER) AS week_start,
         CAST(date_trunc('month', CAST(now AS DATE)) AS DATE) AS month_start,
         top
  FROM export_params
),
keyed AS (
  SELECT body,
         regexp_extract(key, '^keyfable/remote/rank/([1-9][0-9]{0,3})/([1-9][0-9]?)/([1-9][0-9]?)/([^/]+)\.json$',
                        ['y', 'm', 'd', 'user']) AS k
  FROM records
  WHERE key NOT LIKE 'keyfable/remote/rank/export/%'
),
dated AS (
  SELECT body, k.user AS user_id,
         try(make_date(CAST(k.y AS INTEGER), CAST(k.m AS INTEGER), CAST(k.d AS INTEGER))) AS day
  FROM keyed
  WHERE k.user <> ''
),
objects AS (
  SELECT user_id, day, CAST(body AS JSON) AS j
  FROM dated
  WHERE day IS NOT NULL AND json_valid(body) AND json_type(CAST(body AS JSON)) = 'OBJECT'
),
valid AS (
  SELECT user_id, day,
         coalesce(json_extract_string(j, '$.userName'), '') AS user_name,
         coalesce(CAST(json_extract(j, '$.totalPoint') AS BIGINT), 0) AS total_point,
         coalesce(CAST(json_extract(j, '$.weekPoint') AS BIGINT), 0) AS week_point,
         coalesce(CAST(json_extract(j, '$.monthPoint') AS BIGINT), 0) AS month_point,
         coalesce(json_extract_string(j, '$.country'), '') AS country,
         coalesce(json_extract_string(j, '$.head'), '') AS head
  FROM objects
  WHERE json_type(j, '$.userId') = 'VARCHAR' AND json_extract_string(j, '$.userId') = user_id
    AND coalesce(json_type(j, '$.userName'), 'NULL') IN ('NULL', 'VARCHAR')
    AND coalesce(json_type(j, '$.date'), 'NULL') IN ('NULL', 'VARCHAR')
    AND coalesce(json_type(j, '$.country'), 'NULL') IN ('NULL', 'VARCHAR')
    AND coalesce(json_type(j, '$.head'), 'NULL') IN ('NULL', 'VARCHAR')
    AND coalesce(json_type(j, '$.totalPoint'), 'NULL') IN ('NULL', 'BIGINT', 'UBIGINT')
    AND coalesce(json_type(j, '$.weekPoint'), 'NULL') IN ('NULL', 'BIGINT', 'UBIGINT')
    AND coalesce(json_type(j, '$.monthPoint'), 'NULL') IN ('NULL', 'BIGINT', 'UBIGINT')
    AND coalesce(TRY_CAST(json_extract(j, '$.totalPoint') AS HUGEINT), 0) BETWEEN -2147483648 AND 2147483647
    AND coalesce(TRY_CAST(json_extract(j, '$.weekPoint') AS HUGEINT), 0) BETWEEN -2147483648 AND 2147483647
    AND coalesce(TRY_CAST(json_extract(j, '$.monthPoint') AS HUGEINT), 0) BETWEEN -2147483648 AND 2147483647
),
counted AS (
  SELECT v.* FROM valid v, params p WHERE v.day <= p.today
),
latest AS (
  SELECT * FROM counted QUALIFY row_number() OVER (PARTITION BY user_id ORDER BY day DESC) = 1
),
week AS (
  SELECT c.user_id, c.week_point FROM counted c, params p WHERE c.day >= p.week_start
  QUALIFY row_number() OVER (PARTITION BY c.user_id ORDER BY c.day DESC) = 1
),
month AS (
  SELECT c.user_id, c.month_point FROM counted c, params p WHERE c.day >= p.month_start
  QUALIFY row_number() OVER (PARTITION BY c.user_id ORDER BY c.day DESC) = 1
),
players AS (
  SELECT l.user_id, l.user_name, l.total_point, l.day, l.country, l.head,
         w.week_point, m.month_point, w.user_id IS NOT NULL AS in_week, m.user_id IS NOT NULL AS in_month
  FROM latest l LEFT JOIN week w ON w.user_id = l.user_id LEFT JOIN month m ON m.user_id = l.user_id
),
lists AS (
  SELECT 'All' AS list, total_point AS points, * FROM players
  UNION ALL SELECT 'Week', week_point, * FROM players WHERE in_week
  UNION ALL SELECT 'Month', month_point, * FROM players WHERE in_month
),
ranked AS (
  SELECT *, row_number() OVER (PARTITION BY list ORDER BY points DESC, user_id) AS ranking,
         count(*) OVER (PARTITION BY list) AS n
  FROM lists
),
bands(percent) AS (VALUES (1), (5), (10), (25), (50))
SELECT 'row' AS kind, r.list, r.ranking, r.user_id AS userId, r.user_name AS userName, r.total_point AS totalPoint,
       coalesce(r.week_point, 0) AS weekPoint, coalesce(r.month_point, 0) AS monthPoint,
       strftime(r.day, '%m/%d/%Y 00:00:00') AS datetime, r.country, r.head, NULL AS percent, r.points
FROM ranked r, params p
WHERE r.ranking <= p.top
UNION ALL
SELECT 'band', r.list, r.ranking, r.user_id, NULL, NULL, NULL, NULL, NULL, NULL, NULL, b.percent, r.points
FROM ranked r JOIN bands b ON r.ranking = greatest(1, CAST(ceil(r.n * b.percent / 100.0) AS BIGINT))
ORDER BY kind DESC, list, ranking, percent;
