// Engraves one MusicXML file with Verovio into SVG pages.
//   node verovio_render.cjs <input.musicxml> <output-prefix> '<options as JSON>'
// Writes <output-prefix>-<page>.svg for every page and prints the page count.
'use strict';
const path = require('path');
const fs = require('fs');
const verovio = require(path.join(__dirname, '..', 'node_modules', 'verovio'));

const [input, prefix, optionsJson] = process.argv.slice(2);
if (!input || !prefix) {
  console.error('usage: verovio_render.cjs <input> <output-prefix> [options-json]');
  process.exit(2);
}
verovio.module.onRuntimeInitialized = function () {
  const tk = new verovio.toolkit();
  const options = Object.assign({
    svgBoundingBoxes: true,
    svgAdditionalAttribute: ['note@pname', 'note@oct', 'note@dur', 'note@dots', 'note@accid.ges',
                             'rest@dur', 'rest@dots', 'clef@shape', 'clef@line',
                             'staff@n', 'measure@n'],
    adjustPageHeight: false,
    footer: 'none',
    scaleToPageSize: true,
    xmlIdSeed: 1,  // ids of generated elements are the same on every run
  }, optionsJson ? JSON.parse(optionsJson) : {});
  tk.setOptions(options);
  if (!tk.loadData(fs.readFileSync(input, 'utf8'))) {
    console.error('verovio could not load ' + input);
    process.exit(1);
  }
  const pages = tk.getPageCount();
  for (let p = 1; p <= pages; ++p) {
    fs.writeFileSync(prefix + '-' + p + '.svg', tk.renderToSVG(p));
  }
  console.log(pages);
};
