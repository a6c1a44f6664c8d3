// The desktop benchmark: starts the real `torlu` under Xvfb on a seeded 1,000,000-event database
// and reports, as medians over several runs,
//   - process start to the first thread card painted (the page's own performance mark),
//   - total PSS of torlu and every web-engine process 30 s after start,
//   - CPU used while idle from 10 s to 70 s after start (percent of one core),
//   - the time a click on a page control that needs no command takes to repaint while another
//     process holds the database's write lock and a page command waits on it.
// The pages are reached over the web engine's remote-debugging port with plain CDP.
//
// usage: node --experimental-websocket bench/desktop/desktop_bench.mjs [--build DIR] [--runs N]
//        [--data DIR]   (where the seeded database is kept; DIR/bench-data of the build by default)

import { spawn, execFileSync } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

const FIRST_CARD_MARK = 'torlu-first-thread-card';
const PSS_AT_MS = 30_000;
const IDLE_FROM_MS = 10_000;
const IDLE_TO_MS = 70_000;
const LOCK_HOLD_MS = 10_000;
const CLICK_AFTER_LOCK_MS = 300;

const sleep = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

function options() {
  const args = process.argv.slice(2);
  const value = (name, fallback) => {
    const at = args.indexOf(name);
    return at >= 0 && at + 1 < args.length ? args[at + 1] : fallback;
  };
  const build = path.resolve(value('--build', 'build'));
  return {
    build,
    data: path.resolve(value('--data', path.join(build, 'bench-data'))),
    runs: Number(value('--runs', '5')),
    // Skips the memory and idle readings (a minute per run) while working on the others.
    quick: args.includes('--quick'),
  };
}

function median(values) {
  const sorted = values.filter((v) => Number.isFinite(v)).sort((a, b) => a - b);
  if (sorted.length === 0) return NaN;
  const middle = Math.floor(sorted.length / 2);
  return sorted.length % 2 ? sorted[middle] : (sorted[middle - 1] + sorted[middle]) / 2;
}

function loadAverage() {
  return os.loadavg().map((v) => v.toFixed(2)).join(' ');
}

// Opens the database once through the app's own start-up path, so that its schema is the
// current build's (indexes, counts), as on any machine where this TORLU has run before.
function openOnce(build, file) {
  const home = fs.mkdtempSync(path.join(os.tmpdir(), 'torlu-bench-prep-'));
  execFileSync(path.join(build, 'torlu-invoke'), ['get_settings'], {
    env: { ...process.env, ORVANE_TORLU_DB: file, LOCALAPPDATA: home },
    stdio: ['ignore', 'ignore', 'inherit'],
  });
  fs.rmSync(home, { recursive: true, force: true });
}

// One database per build tree, seeded once, and brought up to the build's schema before the
// runs (a database kept from an earlier build would otherwise be upgraded in every run). Each
// run gets a copy.
function prepareDatabase(build, folder) {
  const file = path.join(folder, 'desktop-1m-events.db');
  if (fs.existsSync(file)) {
    openOnce(build, file);
    return file;
  }
  fs.mkdirSync(folder, { recursive: true });
  const partial = `${file}.partial`;
  fs.rmSync(partial, { force: true });
  console.log('seeding the 1,000,000-event database (once per build tree)...');
  execFileSync(path.join(build, 'seed-db'), [
    '--db', partial, '--events', '1000000', '--threads', '5000', '--edges', '200000',
    '--seed', '20250614', '--now', String(Math.floor(Date.now() / 1000)),
  ], { stdio: 'inherit' });
  openOnce(build, partial);
  fs.renameSync(partial, file);
  return file;
}

function freePort() {
  return new Promise((resolve, reject) => {
    const server = net.createServer();
    server.listen(0, '127.0.0.1', () => {
      const { port } = server.address();
      server.close(() => resolve(port));
    });
    server.on('error', reject);
  });
}

function startXvfb() {
  return new Promise((resolve, reject) => {
    const xvfb = spawn('Xvfb', ['-displayfd', '3', '-screen', '0', '1920x1080x24', '-nolisten', 'tcp'], {
      stdio: ['ignore', 'ignore', 'ignore', 'pipe'],
    });
    let text = '';
    xvfb.stdio[3].on('data', (chunk) => {
      text += chunk.toString();
      if (text.includes('\n')) resolve({ process: xvfb, display: `:${text.trim()}` });
    });
    xvfb.on('exit', (code) => reject(new Error(`Xvfb ended with ${code}`)));
  });
}

// ---- /proc readings ----------------------------------------------------------------------

function readStat(pid) {
  try {
    const text = fs.readFileSync(`/proc/${pid}/stat`, 'utf8');
    const fields = text.slice(text.lastIndexOf(')') + 2).split(' ');
    return { ppid: Number(fields[1]), cpuTicks: Number(fields[11]) + Number(fields[12]) };
  } catch {
    return null;
  }
}

// The process and everything it started (the web engine's zygotes, renderers, GPU process).
function processTree(root) {
  const parents = new Map();
  for (const entry of fs.readdirSync('/proc')) {
    if (!/^\d+$/.test(entry)) continue;
    const stat = readStat(entry);
    if (stat) parents.set(Number(entry), stat.ppid);
  }
  const tree = new Set([root]);
  let grew = true;
  while (grew) {
    grew = false;
    for (const [pid, ppid] of parents) {
      if (!tree.has(pid) && tree.has(ppid)) {
        tree.add(pid);
        grew = true;
      }
    }
  }
  return [...tree];
}

function pssKb(pid) {
  try {
    const match = fs.readFileSync(`/proc/${pid}/smaps_rollup`, 'utf8').match(/^Pss:\s+(\d+) kB/m);
    return match ? Number(match[1]) : 0;
  } catch {
    return 0;
  }
}

function cpuTicks(pids) {
  const ticks = new Map();
  for (const pid of pids) {
    const stat = readStat(pid);
    if (stat) ticks.set(pid, stat.cpuTicks);
  }
  return ticks;
}

const TICKS_PER_SECOND = Number(execFileSync('getconf', ['CLK_TCK']).toString().trim());

// ---- CDP ---------------------------------------------------------------------------------

class Cdp {
  static async connect(url) {
    const socket = new WebSocket(url);
    await new Promise((resolve, reject) => {
      socket.onopen = resolve;
      socket.onerror = () => reject(new Error(`cannot reach ${url}`));
    });
    return new Cdp(socket);
  }

  constructor(socket) {
    this.socket = socket;
    this.next = 1;
    this.waiting = new Map();
    socket.onmessage = (message) => {
      const reply = JSON.parse(message.data);
      const waiter = this.waiting.get(reply.id);
      if (!waiter) return;
      this.waiting.delete(reply.id);
      if (reply.error) waiter.reject(new Error(reply.error.message));
      else waiter.resolve(reply.result);
    };
  }

  send(method, params = {}) {
    const id = this.next++;
    this.socket.send(JSON.stringify({ id, method, params }));
    return new Promise((resolve, reject) => this.waiting.set(id, { resolve, reject }));
  }

  async evaluate(expression) {
    const result = await this.send('Runtime.evaluate', { expression, awaitPromise: true, returnByValue: true });
    if (result.exceptionDetails) throw new Error(result.exceptionDetails.text);
    return result.result.value;
  }

  close() {
    this.socket.close();
  }
}

async function mainPageSocket(port, deadline) {
  while (Date.now() < deadline) {
    try {
      const targets = await (await fetch(`http://127.0.0.1:${port}/json/list`)).json();
      const main = targets.find((t) => t.type === 'page' && /\/index\.html$/.test(t.url));
      if (main) return main.webSocketDebuggerUrl;
    } catch {
      // The engine has not opened the port yet.
    }
    await sleep(50);
  }
  throw new Error('the main page never showed up on the debugging port');
}

// The page's own mark when it has one; a page built without it is watched for its first thread
// card instead, which can only be later than the paint by the time one look takes.
async function firstCardEpochMs(cdp, deadline) {
  while (Date.now() < deadline) {
    const seen = await cdp.evaluate(`(() => {
      const mark = performance.getEntriesByName('${FIRST_CARD_MARK}')[0];
      const origin = performance.timeOrigin;
      const navigation = performance.getEntriesByType('navigation')[0];
      const paint = performance.getEntriesByName('first-contentful-paint')[0];
      const phases = {
        scriptsReadyAt: navigation ? origin + navigation.domContentLoadedEventEnd : NaN,
        firstPaintAt: paint ? origin + paint.startTime : NaN,
      };
      if (mark) return { at: origin + mark.startTime, by: 'mark', origin, ...phases };
      if (document.querySelector('[data-testid="hero-card"]')) return { at: Date.now(), by: 'look', origin, ...phases };
      return null;
    })()`);
    if (seen !== null && (seen.by === 'mark' || !(await pageHasMarks(cdp)))) return seen;
    await sleep(20);
  }
  throw new Error('no thread card was painted');
}

// Whether this build's page leaves the first-card mark (it then comes within a frame).
async function pageHasMarks(cdp) {
  await sleep(200);
  return cdp.evaluate(`performance.getEntriesByName('${FIRST_CARD_MARK}').length > 0`);
}

// The ten reads a page's refresh sends together, timed from the page until the last answer.
async function warmReadsMs(cdp) {
  return cdp.evaluate(`(async () => {
    const today = new Date().toISOString().slice(0, 10);
    const reads = [['get_collector_health', {}], ['get_settings', {}], ['get_privacy_stats', {}],
      ['get_vault_policy', {}], ['get_capture_primitives', {}], ['list_work_threads', { filter: 'all' }],
      ['get_daily_brief', { dateIso: today }], ['list_timeline_snapshots', { dateIso: today }],
      ['get_mcp_status', {}], ['get_morning_report_pref', {}]];
    const started = performance.now();
    await Promise.all(reads.map(([name, args]) => window.__TORLU__.invoke(name, args).catch(() => null)));
    return Math.round(performance.now() - started);
  })()`);
}

// A control of the Quick Tour that changes only the page (Next, or Back on the last step):
// its centre and the heading it will replace. Opens the tour first when it is closed.
async function tourControl(cdp) {
  const find = `(() => {
    const dialog = document.querySelector('[role="dialog"][aria-label="TORLU Quick Tour"]');
    if (!dialog) return null;
    const buttons = [...dialog.querySelectorAll('button')];
    const button = buttons.find((b) => b.textContent.trim() === 'Next') ||
                   buttons.find((b) => b.textContent.trim() === 'Back');
    const box = button.getBoundingClientRect();
    return { x: box.x + box.width / 2, y: box.y + box.height / 2,
             heading: dialog.querySelector('h2').textContent };
  })()`;
  let control = await cdp.evaluate(find);
  if (!control) {
    await cdp.evaluate(`document.querySelector('button[title="Interactive 4-step walkthrough"]').click()`);
    await sleep(500);
    control = await cdp.evaluate(find);
  }
  return control;
}

// From the press to the second animation frame after the heading changed.
async function clickToRepaintMs(cdp, control) {
  const started = performance.now();
  const click = { x: control.x, y: control.y, button: 'left', clickCount: 1 };
  await cdp.send('Input.dispatchMouseEvent', { type: 'mousePressed', ...click });
  await cdp.send('Input.dispatchMouseEvent', { type: 'mouseReleased', ...click });
  await cdp.evaluate(`new Promise((resolve) => {
    const changed = () => document.querySelector('[role="dialog"] h2')?.textContent !== ${JSON.stringify(control.heading)};
    const wait = () => changed()
      ? requestAnimationFrame(() => requestAnimationFrame(() => resolve(true)))
      : setTimeout(wait, 2);
    wait();
  })`);
  return performance.now() - started;
}

// Another process takes the write lock (as the collector does) and keeps it for `holdMs`.
async function holdWriteLock(database, holdMs) {
  const sqlite = spawn('sqlite3', [database], { stdio: ['pipe', 'pipe', 'inherit'] });
  sqlite.stdin.write("BEGIN IMMEDIATE;\nSELECT 'locked';\n");
  await new Promise((resolve) => {
    let text = '';
    sqlite.stdout.on('data', (chunk) => {
      text += chunk.toString();
      if (text.includes('locked')) resolve();
    });
  });
  const released = sleep(holdMs).then(() => {
    sqlite.stdin.end('COMMIT;\n');
    return new Promise((resolve) => sqlite.on('exit', resolve));
  });
  return { released };
}

async function waitUntil(start, offsetMs) {
  const left = start + offsetMs - Date.now();
  if (left > 0) await sleep(left);
}

async function idleReadings(pid, started, result) {
  await waitUntil(started, IDLE_FROM_MS);
  const idleStart = cpuTicks(processTree(pid));
  await waitUntil(started, PSS_AT_MS);
  const tree = processTree(pid);
  result.pssMb = tree.reduce((sum, member) => sum + pssKb(member), 0) / 1024;
  result.processes = tree.length;
  await waitUntil(started, IDLE_TO_MS);
  let ticks = 0;
  for (const [member, end] of cpuTicks(processTree(pid))) ticks += end - (idleStart.get(member) ?? 0);
  result.idleCpuPct = (100 * ticks) / TICKS_PER_SECOND / ((IDLE_TO_MS - IDLE_FROM_MS) / 1000);
}

async function oneRun(build, seeded, index, quick) {
  const dir = fs.mkdtempSync(path.join(os.tmpdir(), 'torlu-desktop-bench-'));
  const database = path.join(dir, 'torlu.db');
  fs.copyFileSync(seeded, database);
  const runtime = path.join(dir, 'run');
  fs.mkdirSync(runtime, { mode: 0o700 });
  const port = await freePort();
  const xvfb = await startXvfb();
  const env = {
    ...process.env,
    DISPLAY: xvfb.display,
    HOME: path.join(dir, 'home'),
    XDG_DATA_HOME: path.join(dir, 'data'),
    XDG_CONFIG_HOME: path.join(dir, 'config'),
    XDG_RUNTIME_DIR: runtime,
    LOCALAPPDATA: path.join(dir, 'appdata'),
    ORVANE_TORLU_DB: database,
    QTWEBENGINE_REMOTE_DEBUGGING: `127.0.0.1:${port}`,
  };
  delete env.WAYLAND_DISPLAY;
  delete env.QT_QPA_PLATFORM;
  if (process.getuid() === 0) env.QTWEBENGINE_DISABLE_SANDBOX = '1';

  const started = Date.now();
  const torlu = spawn(path.join(build, 'torlu'), [], { env, stdio: ['ignore', 'ignore', 'pipe'] });
  let stderr = '';
  torlu.stderr.on('data', (chunk) => (stderr += chunk.toString()));
  const result = { run: index };
  let cdp;
  try {
    cdp = await Cdp.connect(await mainPageSocket(port, started + 60_000));
    const firstCard = await firstCardEpochMs(cdp, started + 60_000);
    result.firstCardMs = firstCard.at - started;
    result.firstCardBy = firstCard.by;
    // Where the time went: the process until the main page began loading, the page after.
    result.pageStartMs = Math.round(firstCard.origin - started);
    // ... the page's scripts loaded and run (DOMContentLoaded), its first paint (the empty frame),
    // and how long the ten reads of a refresh take now that everything is warm.
    result.scriptsReadyMs = Math.round(firstCard.scriptsReadyAt - started);
    result.firstPaintMs = Math.round(firstCard.firstPaintAt - started);
    result.warmReadsMs = await warmReadsMs(cdp);

    if (!quick) await idleReadings(torlu.pid, started, result);

    const control = await tourControl(cdp);
    if (!control) throw new Error('no Quick Tour control to click');
    // The same click with nothing locked: what the measurement itself takes on this machine.
    result.freeClickMs = await clickToRepaintMs(cdp, control);
    const lockedControl = await tourControl(cdp);
    const lock = await holdWriteLock(database, LOCK_HOLD_MS);
    // A page command that writes (a snooze of a thread that does not exist) now waits on the lock.
    // Not awaited: the reply may come only once the command is done.
    const writeSent = cdp.evaluate(`(window.__benchWriteSent = performance.now(),
      window.__benchWrite = window.__TORLU__.invoke('snooze_thread',
        { threadId: 'desktop-bench-none', hours: 1 }).then(() => 'answered', (e) => String(e))
        .then((text) => ({ text, ms: Math.round(performance.now() - window.__benchWriteSent) })), true)`);
    await sleep(CLICK_AFTER_LOCK_MS);
    result.lockedClickMs = await clickToRepaintMs(cdp, lockedControl);
    await writeSent;
    result.blockedAnswer = await cdp.evaluate('window.__benchWrite');
    await lock.released;
  } catch (error) {
    result.error = `${error.message}${stderr ? `\n${stderr.slice(-2000)}` : ''}`;
  } finally {
    cdp?.close();
    torlu.kill('SIGTERM');
    await Promise.race([new Promise((resolve) => torlu.on('exit', resolve)), sleep(10_000)]);
    torlu.kill('SIGKILL');
    xvfb.process.kill('SIGTERM');
    fs.rmSync(dir, { recursive: true, force: true });
  }
  return result;
}

async function main() {
  const { build, data, runs, quick } = options();
  const seeded = prepareDatabase(build, data);
  console.log(`desktop benchmark: ${runs} runs, ${os.cpus().length} cores, load average ${loadAverage()}`);
  const results = [];
  for (let index = 1; index <= runs; index++) {
    const result = await oneRun(build, seeded, index, quick);
    console.log(JSON.stringify({ ...result, load: loadAverage() }));
    results.push(result);
  }
  const figure = (key, digits) => median(results.map((r) => r[key])).toFixed(digits);
  console.log('');
  console.log('| measurement (median) | figure |');
  console.log('| --- | --- |');
  console.log(`| start to first thread card painted | ${figure('firstCardMs', 0)} ms |`);
  console.log(`| PSS of torlu and its web-engine processes at 30 s | ${figure('pssMb', 0)} MB |`);
  console.log(`| CPU while idle, 10 s to 70 s | ${figure('idleCpuPct', 2)} % of a core |`);
  console.log(`| click to repaint while the database is locked | ${figure('lockedClickMs', 0)} ms |`);
  console.log(`| the same click with nothing locked | ${figure('freeClickMs', 0)} ms |`);
  console.log(`load average at the end: ${loadAverage()}`);
  if (results.some((r) => r.error)) process.exitCode = 1;
}

await main();
