// Runs a batch query on DuckDB over the records of a folder store and prints its rows as
// one JSON array.   node run_sql.js QUERY.sql STORE_DIR "YYYY-MM-DD HH:MM:SS" TOP
'use strict';
const fs = require('fs');
const path = require('path');
const { DuckDBInstance } = require('@duckdb/node-api');

async function main() {
  const [sqlFile, dir, now, top] = process.argv.slice(2);
  const sql = fs.readFileSync(sqlFile, 'utf8');
  const root = path.resolve(dir);
  const quote = (s) => `'${s.replace(/'/g, "''")}'`;
  const instance = await DuckDBInstance.create(':memory:');
  const con = await instance.connect();
  await con.run(`CREATE VIEW records AS SELECT substr(filename, ${root.length + 2}) AS key, try(decode(content)) AS body
                 FROM read_blob(${quote(root + '/keyfable/remote/rank/**')})`);
  await con.run(`CREATE TABLE export_params AS SELECT TIMESTAMP ${quote(now)} AS now, ${Number(top)} AS top`);
  const reader = await con.runAndReadAll(sql);
  const rows = reader.getRowObjectsJson();
  process.stdout.write(JSON.stringify(rows) + '\n');
}

main().catch((e) => { console.error(String(e)); process.exit(1); });
