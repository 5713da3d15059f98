// An S3 server for tests: s3rver on loopback behind a proxy that checks every request's
// AWS SigV4 signature (and payload hash) with the reference signer before passing it on.
// Prints one JSON line {"endpoint", "bucket"} when ready; stops on SIGTERM or stdin's end.
//   node --openssl-legacy-provider s3_peer.js --dir D --bucket B --region R --id ID --secret KEY [--cert C --key K]
// (s3rver makes its listing tokens with DES, which OpenSSL 3 keeps in the legacy provider).
'use strict';
const fs = require('fs');
const http = require('http');
const https = require('https');
const crypto = require('crypto');
const S3rver = require('s3rver');
const { SignatureV4 } = require('@smithy/signature-v4');

const args = {};
for (let i = 2; i < process.argv.length; i += 2) args[process.argv[i].replace(/^--/, '')] = process.argv[i + 1];

class Sha256 {
  constructor(secret) { this.h = secret ? crypto.createHmac('sha256', secret) : crypto.createHash('sha256'); }
  update(data) { this.h.update(data); }
  async digest() { return new Uint8Array(this.h.digest()); }
}

const stats = { verified: 0, refused: 0 };

function refuse(res, code, message) {
  stats.refused++;
  res.writeHead(403, { 'content-type': 'application/xml' });
  res.end(`<?xml version="1.0" encoding="UTF-8"?><Error><Code>${code}</Code><Message>${message}</Message></Error>`);
}

// SignatureV4 signs what it is given: hand it the request as received, with only the
// headers the client said it signed, and compare the two signatures.
async function verify(req, body) {
  const auth = req.headers['authorization'] || '';
  const m = /^AWS4-HMAC-SHA256 Credential=([^/]+)\/(\d{8})\/([^/]+)\/s3\/aws4_request, ?SignedHeaders=([^,]+), ?Signature=([0-9a-f]{64})$/.exec(auth);
  if (!m) return ['AccessDenied', 'no SigV4 authorization'];
  const [, id, , region, signedList] = m;
  if (id !== args.id) return ['InvalidAccessKeyId', 'unknown access key'];
  if (region !== args.region) return ['AuthorizationHeaderMalformed', 'wrong region'];
  const amzDate = req.headers['x-amz-date'] || '';
  const dm = /^(\d{4})(\d{2})(\d{2})T(\d{2})(\d{2})(\d{2})Z$/.exec(amzDate);
  if (!dm) return ['AccessDenied', 'no x-amz-date'];
  const date = new Date(Date.UTC(+dm[1], dm[2] - 1, +dm[3], +dm[4], +dm[5], +dm[6]));
  if (Math.abs(Date.now() - date.getTime()) > 15 * 60 * 1000) return ['RequestTimeTooSkewed', 'request time too far off'];
  const payload = req.headers['x-amz-content-sha256'];
  if (!payload) return ['InvalidRequest', 'no x-amz-content-sha256'];
  if (payload !== 'UNSIGNED-PAYLOAD' && payload !== crypto.createHash('sha256').update(body).digest('hex'))
    return ['XAmzContentSHA256Mismatch', 'payload hash does not match the body'];
  const signed = signedList.split(';');
  for (const h of ['host', 'x-amz-date', 'x-amz-content-sha256'])
    if (!signed.includes(h)) return ['AccessDenied', `${h} is not signed`];
  const headers = {};
  for (const h of signed) headers[h] = req.headers[h] === undefined ? '' : String(req.headers[h]);
  const q = req.url.indexOf('?');
  const path = q < 0 ? req.url : req.url.slice(0, q);
  const query = {};
  if (q >= 0) {
    for (const part of req.url.slice(q + 1).split('&')) {
      if (!part) continue;
      const eq = part.indexOf('=');
      const k = decodeURIComponent(eq < 0 ? part : part.slice(0, eq));
      query[k] = eq < 0 ? '' : decodeURIComponent(part.slice(eq + 1));
    }
  }
  const [hostname, port] = (req.headers.host || '').split(':');
  const signer = new SignatureV4({
    credentials: { accessKeyId: args.id, secretAccessKey: args.secret },
    region: args.region, service: 's3', sha256: Sha256, uriEscapePath: false, applyChecksum: false,
  });
  const out = await signer.sign({ method: req.method, protocol: 'http:', hostname, port: port ? +port : undefined, path, query, headers, body },
    { signingDate: date, signableHeaders: new Set(signed) });
  const expected = out.headers['authorization'] || out.headers['Authorization'];
  if (expected !== auth) return ['SignatureDoesNotMatch', 'the request signature does not match'];
  return null;
}

async function main() {
  const server = new S3rver({ address: '127.0.0.1', port: 0, silent: true, directory: args.dir,
                              configureBuckets: [{ name: args.bucket }] });
  const { port: s3Port } = await server.run();
  // With a certificate the proxy speaks HTTPS, so that clients prove they verify it.
  const tls = args.cert ? { cert: fs.readFileSync(args.cert), key: fs.readFileSync(args.key) } : null;
  const handler = (req, res) => {
    const chunks = [];
    req.on('data', (c) => chunks.push(c));
    req.on('end', async () => {
      if (req.url === '/__peer/stats') {
        res.writeHead(200, { 'content-type': 'application/json' });
        res.end(JSON.stringify(stats));
        return;
      }
      const body = Buffer.concat(chunks);
      let failure;
      try { failure = await verify(req, body); } catch (e) { failure = ['AccessDenied', String(e)]; }
      if (failure) return refuse(res, failure[0], failure[1]);
      stats.verified++;
      // Checked here; s3rver knows only its own built-in key, so it gets the request unsigned.
      const headers = { ...req.headers, 'content-length': String(body.length) };
      delete headers['transfer-encoding'];
      delete headers['authorization'];
      const up = http.request({ host: '127.0.0.1', port: s3Port, method: req.method, path: req.url, headers }, (r) => {
        res.writeHead(r.statusCode, r.headers);
        r.pipe(res);
      });
      up.on('error', (e) => { res.writeHead(502); res.end(String(e)); });
      up.end(body);
    });
  };
  const proxy = tls ? https.createServer(tls, handler) : http.createServer(handler);
  proxy.listen(0, '127.0.0.1', () => {
    const scheme = tls ? 'https' : 'http';
    process.stdout.write(JSON.stringify({ endpoint: `${scheme}://127.0.0.1:${proxy.address().port}`, bucket: args.bucket }) + '\n');
  });
  const stop = async () => { proxy.close(); await server.close(); process.exit(0); };
  process.on('SIGTERM', stop);
  process.stdin.on('end', stop);
  process.stdin.resume();
}

main().catch((e) => { console.error(e); process.exit(1); });
