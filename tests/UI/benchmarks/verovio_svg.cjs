// Times Verovio's load of one MusicXML file (which lays it out) and its
// rendering of every page to SVG, and prints
// "verovio: N ms (load L ms, SVG S ms, P pages)".
//   node verovio_svg.cjs <input.musicxml>
'use strict';
const path = require('path');
const fs = require('fs');
const verovio = require(path.join(__dirname, '..', '..', '..', 'tools', 'groundtruth', 'node_modules', 'verovio'));

const input = process.argv[2];
if (!input) {
  console.error('usage: verovio_svg.cjs <input.musicxml>');
  process.exit(2);
}
verovio.module.onRuntimeInitialized = function () {
  const tk = new verovio.toolkit();
  // Letter paper at Verovio's 10 units per pixel-tenth: 2159 x 2794 tenths of a millimetre.
  tk.setOptions({ pageWidth: 2159, pageHeight: 2794, footer: 'none' });
  const data = fs.readFileSync(input, 'utf8');
  const start = process.hrtime.bigint();
  if (!tk.loadData(data)) {
    console.error('verovio could not load ' + input);
    process.exit(1);
  }
  const loaded = process.hrtime.bigint();
  const pages = tk.getPageCount();
  let size = 0;
  for (let page = 1; page <= pages; ++page)
    size += tk.renderToSVG(page).length;
  const end = process.hrtime.bigint();
  const ms = (from, to) => Number(to - from) / 1e6;
  console.log(`verovio: ${ms(start, end).toFixed(0)} ms (load ${ms(start, loaded).toFixed(0)} ms, ` +
              `SVG ${ms(loaded, end).toFixed(0)} ms, ${pages} pages, ${size} characters)`);
};
