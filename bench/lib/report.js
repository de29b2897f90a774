'use strict';
// Summaries of repeated measurements and the one table the suite prints.

function summary(samples) {
  const values = samples.filter((v) => typeof v === 'number' && Number.isFinite(v)).sort((a, b) => a - b);
  if (values.length === 0) return null;
  const mid = Math.floor(values.length / 2);
  const median = values.length % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
  return { median, min: values[0], max: values[values.length - 1], runs: values.length, samples };
}

// One row: what is measured, its unit, what the baseline is, and both sets of samples.
function figure(name, unit, baseline, ours, base) {
  const o = summary(ours);
  const b = summary(base);
  const ratio = o && b && b.median > 0 ? o.median / b.median : null;
  return { figure: name, unit, baseline, ours: o, base: b, ratio };
}

function number(v) {
  if (v === null || v === undefined) return '–';
  const a = Math.abs(v);
  if (a >= 100) return v.toFixed(0);
  if (a >= 10) return v.toFixed(1);
  return v.toFixed(2);
}

function cell(s) {
  if (!s) return 'n/a';
  return s.runs > 1 ? `${number(s.median)} [${number(s.min)}–${number(s.max)}]` : number(s.median);
}

function table(figures) {
  const rows = figures.map((f) => [`${f.figure} (${f.unit})`, cell(f.ours), cell(f.base), f.ratio === null ? '–' : f.ratio.toFixed(2), f.baseline]);
  const head = ['figure', 'ours median [min–max]', 'baseline median [min–max]', 'ratio', 'baseline is'];
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  const line = (r) => r.map((c, i) => (i === 0 || i === 4 ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ').trimEnd();
  return [line(head), widths.map((w) => '-'.repeat(w)).join('  '), ...rows.map(line)].join('\n');
}

module.exports = { summary, figure, table };
