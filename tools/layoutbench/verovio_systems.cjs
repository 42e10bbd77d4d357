// Lays one MusicXML file out with Verovio and prints, one a line, the
// number of measures of each system, page by page ("page N: a b c").
//   node verovio_systems.cjs <input.musicxml> '<options as JSON>'
'use strict';
const path = require('path');
const fs = require('fs');
const verovio = require(path.join(__dirname, '..', 'groundtruth', 'node_modules', 'verovio'));

const [input, optionsJson] = process.argv.slice(2);
verovio.module.onRuntimeInitialized = function () {
  const tk = new verovio.toolkit();
  tk.setOptions(Object.assign({ footer: 'none', breaks: 'auto', svgBoundingBoxes: false },
                              optionsJson ? JSON.parse(optionsJson) : {}));
  if (!tk.loadData(fs.readFileSync(input, 'utf8'))) {
    console.error('verovio could not load ' + input);
    process.exit(1);
  }
  for (let p = 1; p <= tk.getPageCount(); ++p) {
    // A system's group holds its measures' groups; the SVG is cut at each
    // system's start and the measures counted up to the next.
    const parts = tk.renderToSVG(p).split(/class="system[" ]/).slice(1);
    console.log('page ' + p + ': ' + parts.map((s) => (s.match(/class="measure[" ]/g) || []).length).join(' '));
  }
};
