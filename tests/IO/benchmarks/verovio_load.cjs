// Times Verovio's load of one MusicXML file (which lays the score out on
// pages) and prints "verovio: N ms, peak memory M MiB, P pages".
//   node verovio_load.cjs <input.musicxml>
'use strict';
const path = require('path');
const fs = require('fs');
const verovio = require(path.join(__dirname, '..', '..', '..', 'tools', 'groundtruth', 'node_modules', 'verovio'));

const input = process.argv[2];
if (!input) {
  console.error('usage: verovio_load.cjs <input.musicxml>');
  process.exit(2);
}
verovio.module.onRuntimeInitialized = function () {
  const tk = new verovio.toolkit();
  tk.setOptions({ footer: 'none' });
  const data = fs.readFileSync(input, 'utf8');
  const start = process.hrtime.bigint();
  if (!tk.loadData(data)) {
    console.error('verovio could not load ' + input);
    process.exit(1);
  }
  const pages = tk.getPageCount();
  const ms = Number(process.hrtime.bigint() - start) / 1e6;
  const peak = process.resourceUsage().maxRSS / 1024;
  console.log(`verovio: ${ms.toFixed(0)} ms, peak memory ${peak.toFixed(0)} MiB, ${pages} pages`);
};
