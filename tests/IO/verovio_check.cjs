// Loads each MusicXML file with Verovio and prints one line per file:
// "FILE: ok, P pages" or "FILE: refused: LOG". Exit status 1 when any file
// was refused, 2 for a wrong command line.
//   node verovio_check.cjs VEROVIO_MODULE FILE...
'use strict';
const fs = require('fs');

const [modulePath, ...files] = process.argv.slice(2);
if (!modulePath || files.length === 0) {
  console.error('usage: verovio_check.cjs VEROVIO_MODULE FILE...');
  process.exit(2);
}
const verovio = require(modulePath);
verovio.module.onRuntimeInitialized = function () {
  let refused = 0;
  for (const file of files) {
    const tk = new verovio.toolkit();
    const loaded = tk.loadData(fs.readFileSync(file, 'utf8'));
    const pages = loaded ? tk.getPageCount() : 0;
    if (loaded && pages > 0) {
      console.log(`${file}: ok, ${pages} pages`);
    } else {
      refused += 1;
      console.log(`${file}: refused: ${tk.getLog().replace(/\s+/g, ' ').slice(0, 400)}`);
    }
  }
  process.exit(refused > 0 ? 1 : 0);
};
