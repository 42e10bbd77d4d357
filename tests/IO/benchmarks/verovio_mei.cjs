// Times Verovio's load of one MusicXML file and its conversion to MEI (the
// nearest work Verovio does to writing a file) and prints
// "verovio: N ms (load L ms, MEI M ms)".
//   node verovio_mei.cjs <input.musicxml>
'use strict';
const path = require('path');
const fs = require('fs');
const verovio = require(path.join(__dirname, '..', '..', '..', 'tools', 'groundtruth', 'node_modules', 'verovio'));

const input = process.argv[2];
if (!input) {
  console.error('usage: verovio_mei.cjs <input.musicxml>');
  process.exit(2);
}
verovio.module.onRuntimeInitialized = function () {
  const tk = new verovio.toolkit();
  tk.setOptions({ footer: 'none', breaks: 'none' });
  const data = fs.readFileSync(input, 'utf8');
  const start = process.hrtime.bigint();
  if (!tk.loadData(data)) {
    console.error('verovio could not load ' + input);
    process.exit(1);
  }
  const loaded = process.hrtime.bigint();
  const mei = tk.getMEI();
  const end = process.hrtime.bigint();
  const ms = (from, to) => Number(to - from) / 1e6;
  console.log(`verovio: ${ms(start, end).toFixed(0)} ms (load ${ms(start, loaded).toFixed(0)} ms, ` +
              `MEI ${ms(loaded, end).toFixed(0)} ms, ${mei.length} characters)`);
};
