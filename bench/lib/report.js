'use strict';
// Summaries of repeated measurements and the tables the suite prints.

function summary(samples) {
  const values = samples.filter((v) => typeof v === 'number' && Number.isFinite(v)).sort((a, b) => a - b);
  if (values.length === 0) return null;
  const mid = Math.floor(values.length / 2);
  const median = values.length % 2 ? values[mid] : (values[mid - 1] + values[mid]) / 2;
  return { median, min: values[0], max: values[values.length - 1], runs: values.length, samples };
}

// The median of the per-run ratios a[i] / b[i], over the runs that have both: the runs alternate,
// so a pair shares the machine's state of the moment.
function pairedRatio(a, b) {
  const ratios = [];
  for (let i = 0; i < Math.min(a.length, b.length); i++) {
    if (Number.isFinite(a[i]) && Number.isFinite(b[i]) && b[i] > 0) ratios.push(a[i] / b[i]);
  }
  const s = summary(ratios);
  return s ? s.median : null;
}

// One row: what is measured, its unit, what the baseline is, both sets of samples, and the
// samples of a peer program where there is one (Chromium's app window).
function figure(name, unit, baseline, ours, base, peer = null) {
  const o = summary(ours);
  const b = summary(base);
  const p = peer ? summary(peer) : null;
  const row = { figure: name, unit, baseline, ours: o, base: b, ratio: o && b && b.median > 0 ? o.median / b.median : null };
  if (peer) {
    row.peer = p;
    row.peerRatio = p && b && b.median > 0 ? p.median / b.median : null;
    row.pairedOursToPeer = pairedRatio(ours, peer);
  }
  return row;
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

const ratioCell = (r) => (r === null || r === undefined ? '–' : r.toFixed(2));

function render(head, rows, leftColumns) {
  const widths = head.map((h, i) => Math.max(h.length, ...rows.map((r) => r[i].length)));
  const line = (r) => r.map((c, i) => (leftColumns.includes(i) ? c.padEnd(widths[i]) : c.padStart(widths[i]))).join('  ').trimEnd();
  return [line(head), widths.map((w) => '-'.repeat(w)).join('  '), ...rows.map(line)].join('\n');
}

// The main table; the peer's columns appear when some row has a peer.
function table(figures) {
  const withPeer = figures.some((f) => f.peer !== undefined);
  const head = ['figure', 'ours median [min–max]', 'baseline median [min–max]', 'ratio'];
  if (withPeer) head.push('chromium --app median [min–max]', 'chromium/baseline', 'ours/chromium (paired)');
  head.push('baseline is');
  const rows = figures.map((f) => {
    const r = [`${f.figure} (${f.unit})`, cell(f.ours), cell(f.base), ratioCell(f.ratio)];
    if (withPeer) {
      if (f.peer === undefined) r.push('', '', '');
      else r.push(cell(f.peer), ratioCell(f.peerRatio), ratioCell(f.pairedOursToPeer));
    }
    r.push(f.baseline);
    return r;
  });
  return render(head, rows, [0, head.length - 1]);
}

// The start-up's phases: milliseconds after exec, for the program and the bare engine.
function phaseTable(phases, names) {
  const head = ['exec → …', 'ours median [min–max] (ms)', 'bare engine median [min–max] (ms)'];
  const rows = names.map(({ key, name }) => [name, cell(summary(phases.ours[key] || [])), cell(summary(phases.base[key] || []))]);
  return render(head, rows, [0]);
}

module.exports = { summary, pairedRatio, figure, table, phaseTable };
