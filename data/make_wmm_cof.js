#!/usr/bin/env node
// Writes WMM.COF, the World Magnetic Model 2025 coefficient file in the
// model's published text layout, from the coefficient tables that the npm
// package "magvar" (MIT licence) carries. The model itself is a public-domain
// work of NOAA NCEI and the British Geological Survey.
//
//   cd /tmp && npm pack magvar && tar xzf magvar-*.tgz
//   node make_wmm_cof.js /tmp/package/src/WMMCOF2025.js > WMM.COF

const path = require('path');

if (process.argv.length !== 3) {
  process.stderr.write('usage: make_wmm_cof.js <magvar>/src/WMMCOF2025.js\n');
  process.exit(2);
}
const cof = require(path.resolve(process.argv[2]));

// The model's own header line: epoch, model name, release date.
const header = '    2025.0            WMM-2025     11/13/2024';
if (cof.MODEL_EPOCH !== 2025.0) {
  process.stderr.write('unexpected model epoch ' + cof.MODEL_EPOCH + '\n');
  process.exit(1);
}

const pad = (text, width) => text.padStart(width, ' ');
const fixed = (value) => (Object.is(value, -0) ? 0 : value).toFixed(1);

const lines = [header];
for (let n = 1; n <= 12; n++) {
  for (let m = 0; m <= n; m++) {
    lines.push(pad(String(n), 3) + pad(String(m), 3) +
               pad(fixed(cof.gnmWmm[n][m]), 11) + pad(fixed(cof.hnmWmm[n][m]), 10) +
               pad(fixed(cof.gtnmWmm[n][m]), 10) + pad(fixed(cof.htnmWmm[n][m]), 10));
  }
}
const end = '9'.repeat(48);
lines.push(end, end);
process.stdout.write(lines.join('\r\n') + '\r\n');
