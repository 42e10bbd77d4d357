// Times Verovio's load of one MusicXML file (which lays the score out on
// pages): the first load in the process and the median of the warm repeats
// (0 by default), each as wall-clock and CPU time, and prints
// "verovio: cold N ms (cpu C ms), warm median M ms (cpu D ms) of R, peak
// memory X MiB, P pages".
//   node verovio_load.cjs <input.musicxml> [repeats]
'use strict';
const path = require('path');
const fs = require('fs');
const verovio = require(path.join(__dirname, '..', '..', '..', 'tools', 'groundtruth', 'node_modules', 'verovio'));

const input = process.argv[2];
const repeats = Math.max(0, parseInt(process.argv[3] || '0', 10) || 0);
if (!input) {
  console.error('usage: verovio_load.cjs <input.musicxml> [repeats]');
  process.exit(2);
}

function median(values) {
  if (values.length === 0)
    return 0;
  const sorted = [...values].sort((a, b) => a - b);
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 === 1 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

verovio.module.onRuntimeInitialized = function () {
  const data = fs.readFileSync(input, 'utf8');
  const load = () => {
    const tk = new verovio.toolkit();
    tk.setOptions({ footer: 'none' });
    const start = process.hrtime.bigint();
    const cpuStart = process.cpuUsage();
    if (!tk.loadData(data)) {
      console.error('verovio could not load ' + input);
      process.exit(1);
    }
    const pages = tk.getPageCount();
    const cpu = process.cpuUsage(cpuStart);
    const ms = Number(process.hrtime.bigint() - start) / 1e6;
    tk.destroy();
    return { ms, cpuMs: (cpu.user + cpu.system) / 1e3, pages };
  };
  const cold = load();
  const peak = process.resourceUsage().maxRSS / 1024;
  const warm = [];
  for (let i = 0; i < repeats; ++i)
    warm.push(load());
  console.log(`verovio: cold ${cold.ms.toFixed(0)} ms (cpu ${cold.cpuMs.toFixed(0)} ms), ` +
              `warm median ${median(warm.map((w) => w.ms)).toFixed(0)} ms ` +
              `(cpu ${median(warm.map((w) => w.cpuMs)).toFixed(0)} ms) of ${repeats}, ` +
              `peak memory ${peak.toFixed(0)} MiB, ${cold.pages} pages`);
};
