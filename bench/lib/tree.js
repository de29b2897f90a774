'use strict';
// A process and all its descendants, read from /proc: memory and CPU time.
const fs = require('fs');
const { execFileSync } = require('child_process');

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK'], { encoding: 'utf8' }).trim()) || 100;

// Fields of /proc/<pid>/stat after the command name, which may itself hold spaces and ')'.
function statFields(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    return text.slice(text.lastIndexOf(')') + 2).split(' ');
  } catch {
    return null;
  }
}

// The root and every living descendant of it.
function processTree(root) {
  const children = new Map();
  for (const name of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(name)) continue;
    const f = statFields(name);
    if (!f) continue;
    const ppid = Number(f[1]);
    if (!children.has(ppid)) children.set(ppid, []);
    children.get(ppid).push(Number(name));
  }
  const tree = [];
  const queue = [root];
  while (queue.length) {
    const pid = queue.shift();
    if (!statFields(pid)) continue;
    tree.push(pid);
    queue.push(...(children.get(pid) || []));
  }
  return tree;
}

// Proportional set size, private (unique) set size and its dirty part, of one process, in
// KiB. PSS moves with whatever else maps the same libraries; the private pages do not, and the
// dirty ones are what the process itself wrote (heaps, caches), not mapped files.
function memoryKiB(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8');
    const field = (name) => Number((text.match(new RegExp(`^${name}:\\s+(\\d+) kB`, 'm')) || [0, 0])[1]);
    return { pss: field('Pss'), uss: field('Private_Clean') + field('Private_Dirty'), privateDirty: field('Private_Dirty') };
  } catch {
    return { pss: 0, uss: 0, privateDirty: 0 }; // the process ended between listing and reading
  }
}

const MEMORY_FIELDS = ['pss', 'uss', 'privateDirty'];

function treeMemoryKiB(root) {
  const total = { pss: 0, uss: 0, privateDirty: 0, processes: 0, byRole: {} };
  for (const pid of processTree(root)) {
    const m = memoryKiB(pid);
    const r = (total.byRole[role(pid, root)] ||= { pss: 0, uss: 0, privateDirty: 0 });
    for (const field of MEMORY_FIELDS) {
      total[field] += m[field];
      r[field] += m[field];
    }
    total.processes += 1;
  }
  return total;
}

// The process's part: the program itself, or one of the engine's helper processes.
const role = (pid, root) => (pid === root ? 'main' : 'helpers');

function threadNs(pid) {
  const out = [];
  let tids = [];
  try {
    tids = fs.readdirSync(`/proc/${pid}/task`);
  } catch {
    return out;
  }
  for (const tid of tids) {
    try {
      out.push([tid, Number(fs.readFileSync(`/proc/${pid}/task/${tid}/schedstat`, 'utf8').split(' ')[0])]);
    } catch {
      // the thread ended
    }
  }
  return out;
}

// CPU time of each process of the tree at one moment: utime + stime in clock ticks (which keep
// the time of threads that ended), and each thread's time on a CPU in nanoseconds (finer).
function cpuSnapshot(root) {
  const processes = new Map();
  for (const pid of processTree(root)) {
    const f = statFields(pid);
    if (!f) continue;
    // Keyed with the start time, since pids are reused.
    processes.set(`${pid}@${f[19]}`, { role: role(pid, root), ticks: Number(f[11]) + Number(f[12]), threads: new Map(threadNs(pid)) });
  }
  return processes;
}

// CPU milliseconds the tree used between two snapshots, in total and by role. A process or
// thread that started in between counts from zero; one that ended in between is not counted.
function cpuBetween(before, after) {
  const result = { statMs: 0, ms: 0, byRole: {} };
  for (const [key, p] of after) {
    const earlier = before.get(key);
    result.statMs += ((p.ticks - (earlier ? earlier.ticks : 0)) * 1000) / TICKS_PER_SECOND;
    let ns = 0;
    for (const [tid, t] of p.threads) ns += t - ((earlier && earlier.threads.get(tid)) || 0);
    result.ms += ns / 1e6;
    result.byRole[p.role] = (result.byRole[p.role] || 0) + ns / 1e6;
  }
  return result;
}

// Samples the tree's memory every `intervalMs` until stopped; resolves with, for each of PSS,
// USS and Private_Dirty, the sample in which it was highest.
function sampleMemoryPeaks(root, intervalMs = 100) {
  const peak = Object.fromEntries(MEMORY_FIELDS.map((field) => [field, { [field]: 0 }]));
  let running = true;
  const done = (async () => {
    while (running) {
      const now = treeMemoryKiB(root);
      for (const field of MEMORY_FIELDS) if (now[field] > peak[field][field]) peak[field] = now;
      await new Promise((r) => setTimeout(r, intervalMs));
    }
    return peak;
  })();
  return {
    stop() {
      running = false;
      return done;
    },
  };
}

module.exports = { processTree, treeMemoryKiB, cpuSnapshot, cpuBetween, sampleMemoryPeaks };
