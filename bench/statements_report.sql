-- The statements the stations ran, by the server's time (planning + execution), with the time per
-- call and the share of the whole; over every run of bench_stations since the statistics' reset.
\pset format aligned
\pset pager off
SELECT round((total_plan_time + total_exec_time)::numeric, 0) AS total_ms,
       round((100 * (total_plan_time + total_exec_time) / sum(total_plan_time + total_exec_time) OVER ())::numeric, 1) AS pct,
       calls,
       round((total_plan_time / nullif(plans, 0))::numeric, 3) AS plan_ms,
       round((total_exec_time / nullif(calls, 0))::numeric, 3) AS exec_ms,
       round((shared_blks_hit + shared_blks_read)::numeric / nullif(calls, 0), 0) AS blocks,
       left(regexp_replace(query, '\s+', ' ', 'g'), 160) AS statement
  FROM pg_stat_statements
 WHERE dbid = (SELECT oid FROM pg_database WHERE datname = current_database())
 ORDER BY total_plan_time + total_exec_time DESC
 LIMIT 30;
