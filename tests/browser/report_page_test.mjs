// pelbank report, laid out by a real browser (Debian's chromium through
// playwright-core) and checked by the Nu Html Checker (vnu-jar):
//
//   node report_page_test.mjs PELBANK EXAMPLES OUTPUT_DIR
//
// Banks: the sample bank of examples/, a full bank of 50 materials with
// the longest names and every value set, a bank of names with markup
// characters and control bytes. The chart's coordinates and the times are
// worked out here from the bank's own PELDAT fields and the formula, and
// compared with where the browser put the points and bars. Screenshots go
// to OUTPUT_DIR (the build tree). Exit 0 passed, 1 failed, 77 skipped (no
// browser or validator, where CI is not set; with CI set that fails).
import { execFileSync, spawnSync } from 'node:child_process';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { fileURLToPath } from 'node:url';

const [pelbank, examples, outputDir] = process.argv.slice(2);
const here = path.dirname(fileURLToPath(import.meta.url));
const Skip = 77;

let failures = 0;
function check(ok, what) {
  if (!ok) {
    failures++;
    console.log(`FAIL: ${what}`);
  }
}

function missing(what) {
  if (process.env.CI) {
    console.log(`FAIL: ${what} (CI is set: the browser test must run)`);
    process.exit(1);
  }
  console.log(`SKIPPED: ${what}`);
  process.exit(Skip);
}

function onPath(name) {
  for (const dir of (process.env.PATH || '').split(':')) {
    const file = path.join(dir, name);
    try {
      fs.accessSync(file, fs.constants.X_OK);
      return file;
    } catch {}
  }
  return null;
}

const chromiumPath = onPath('chromium');
if (!chromiumPath) missing('no chromium on PATH (apt-get install chromium)');
const java = onPath('java');
if (!java) missing('no java on PATH (apt-get install default-jre-headless)');
let chromium, vnuJar;
try {
  ({ chromium } = await import(path.join(here, 'node_modules/playwright-core/index.mjs')));
  vnuJar = path.join(here, 'node_modules/vnu-jar/build/dist/vnu.jar');
  fs.accessSync(vnuJar);
} catch {
  missing(`no playwright-core or vnu-jar in ${here}/node_modules (npm ci there)`);
}

// --- The banks, as bytes -------------------------------------------------

// A PELDAT field: .DDDDDE+XX for a value given as five digits and an exponent.
const field = (digits, exponent) =>
  `.${digits}E${exponent < 0 ? '-' : '+'}${String(Math.abs(exponent)).padStart(2, '0')}`;
const zero = field('00000', 0);

function writeBank(dir, materials) {
  fs.mkdirSync(dir, { recursive: true });
  const names = materials.map((m) => Buffer.concat([pad(m.name, 23), pad(m.comment, 75), Buffer.from('\n')]));
  const terminator = materials.length < 50 ? [Buffer.from(' '.repeat(23) + '\n')] : [];
  fs.writeFileSync(path.join(dir, 'PELNAM'), Buffer.concat([...names, ...terminator]));
  fs.writeFileSync(path.join(dir, 'PELDAT'), materials.map((m) => m.fields.join('') + '\n').join(''));
}

function pad(text, width) {
  const bytes = Buffer.isBuffer(text) ? text : Buffer.from(text, 'latin1');
  return Buffer.concat([bytes, Buffer.alloc(width - bytes.length, ' ')]);
}

// The value of a PELDAT field, and the fields of a record.
const fieldValue = (text) => Number(text.replace(/^(-?)\.(\d+)([+-]\d+)$/, '$1.$2E$3').replace('EE', 'E'));
const recordFields = (line) => Array.from({ length: 40 }, (_, i) => line.slice(10 * i, 10 * i + 10));

// The bank's materials as this test reads them from the files.
function readBank(dir) {
  const names = fs.readFileSync(path.join(dir, 'PELNAM'), 'latin1').split(/\r?\n/);
  const values = fs.readFileSync(path.join(dir, 'PELDAT'), 'latin1').split(/\r?\n/);
  const bank = [];
  for (let i = 0; i < names.length && names[i].slice(0, 23).trim() !== '' && bank.length < 50; i++) {
    const v = recordFields(values[i]).map(fieldValue);
    bank.push({ number: i + 1, name: names[i].slice(0, 23).replace(/ +$/, ''), k: v[0], c: v[1], rho: v[2], ig: v[16] });
  }
  return bank;
}

// --- What the charts must show, worked out here --------------------------

const Ambient = 20;
const Flux = 25; // kW/m2
const celsius = (kelvin) => kelvin - 273.15;
const drawable = (m) => m.k > 0 && m.rho > 0 && m.c > 0 && m.ig > 0;
const inertia = (m) => (m.k * m.rho * m.c) / 1e6; // (kW/(m2 K))2 s
const seconds = (m) => (Math.PI / 4) * m.k * m.rho * m.c * ((celsius(m.ig) - Ambient) / (Flux * 1000)) ** 2;

function expectedAxes(points) {
  const logs = points.map((m) => Math.log10(inertia(m)));
  const low = Math.floor(Math.min(...logs));
  let high = Math.ceil(Math.max(...logs));
  if (high <= low) high = low + 1;
  const temps = points.map((m) => celsius(m.ig));
  const cold = Math.min(...temps), hot = Math.max(...temps);
  // Steps of 100 degrees or more (1, 2 or 5 times a power of ten), at most 10.
  const span = Math.max(hot - cold, 1);
  let step = 10 ** Math.floor(Math.log10(span / 10));
  step = [1, 2, 5, 10].map((f) => step * f).find((s) => span / s <= 10);
  step = Math.max(100, step);
  const bottom = step * Math.floor(cold / step);
  let top = step * Math.ceil(hot / step);
  if (top <= bottom) top = bottom + step;
  return { low, high, bottom, top };
}

// --- The pages -------------------------------------------------------------

const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'pelbank-report-'));
fs.mkdirSync(outputDir, { recursive: true });

function report(dir, args = []) {
  const run = spawnSync(pelbank, ['report', ...args, dir], { encoding: 'latin1' });
  check(run.status === 0, `pelbank report ${dir}: status ${run.status}, ${run.stderr}`);
  const file = path.join(scratch, path.basename(dir) + '.html');
  fs.writeFileSync(file, run.stdout, 'latin1');
  return { file, html: Buffer.from(run.stdout, 'latin1').toString('utf8') };
}

const sampleDir = path.join(scratch, 'sample');
fs.mkdirSync(sampleDir);
for (const f of ['PELNAM', 'PELDAT']) fs.copyFileSync(path.join(examples, f), path.join(sampleDir, f));

// Fifty materials with names of 23 wide characters and every value set,
// spread over five decades of inertia and 300 degrees of ignition.
const fullDir = path.join(scratch, 'full');
writeBank(fullDir, Array.from({ length: 50 }, (_, i) => {
  const fields = Array.from({ length: 40 }, (_, j) => field(String(10000 + 1111 * ((i + j) % 9)), 1));
  fields[0] = field(String(10000 + 1799 * (i % 5)), (i % 5) - 2); // k
  fields[1] = field('15000', 4); // c
  fields[2] = field(String(20000 + 1567 * (i % 7)), (i % 3) + 2); // rho
  fields[3] = field('90000', 0); // EB
  fields[16] = field(String(55000 + 600 * i), 3); // ZKOIG, K
  return { name: 'W'.repeat(21) + String(i + 1).padStart(2, '0'), comment: 'M'.repeat(75), fields };
}));

// Markup characters, control bytes, a Latin-1 byte and UTF-8.
const markupDir = path.join(scratch, 'markup');
const sampleValues = fs.readFileSync(path.join(examples, 'PELDAT'), 'latin1').split(/\r?\n/);
writeBank(markupDir, [
  { name: Buffer.from('<b>A&B "x" \'y\'', 'latin1'), comment: Buffer.from('ctl\x01\x1b\x7f tab\tend', 'latin1'), fields: recordFields(sampleValues[2]) },
  { name: Buffer.from([0x43, 0x41, 0x46, 0xe9, 0x20, 0xc3, 0xa9]), comment: '<script>alert(1)</script>', fields: recordFields(sampleValues[3]) },
]);

// --- The validator ------------------------------------------------------

const pages = { sample: report(sampleDir), full: report(fullDir), markup: report(markupDir) };
for (const [name, page] of Object.entries(pages)) {
  const run = spawnSync(java, ['-jar', vnuJar, '--format', 'text', '--also-check-svg', page.file], { encoding: 'utf8' });
  check(run.status === 0, `the ${name} page is not valid HTML: ${run.stderr}${run.stdout}`);
  // Nothing from elsewhere.
  check(!/\ssrc\s*=/i.test(page.html), `the ${name} page has a src`);
  check(!/\shref\s*=\s*"(?!#)/i.test(page.html), `the ${name} page has an href that is not #...`);
  check(!/url\((?!#)/i.test(page.html), `the ${name} page has a url( that is not url(#...)`);
  check(!/<script|<link/i.test(page.html), `the ${name} page has a script or link element`);
}

// --- The browser ---------------------------------------------------------

const root = process.getuid?.() === 0;
const profile = fs.mkdtempSync(path.join(os.tmpdir(), 'pelbank-profile-'));
const context = await chromium.launchPersistentContext(profile, {
  executablePath: chromiumPath,
  headless: true,
  chromiumSandbox: !root, // --no-sandbox only as root
  args: ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
    '--disable-background-networking', '--disable-component-update', '--disable-sync'],
  viewport: { width: 1280, height: 900 },
});

// Layout facts of a page: every text box and axis line of each chart, the
// points and bars with their boxes.
async function layout(page) {
  return page.evaluate(() => {
    const box = (e) => { const r = e.getBoundingClientRect(); return { left: r.left, right: r.right, top: r.top, bottom: r.bottom }; };
    return [...document.querySelectorAll('svg')].map((svg) => ({
      id: svg.id,
      box: box(svg),
      texts: [...svg.querySelectorAll('text')].map((t) => ({ text: t.textContent, box: box(t) })),
      axes: [...svg.querySelectorAll('line.axis')].map((l) => ({ cls: l.getAttribute('class'), box: box(l) })),
      points: [...svg.querySelectorAll('g.point')].map((g) => ({ name: g.querySelector('text').textContent, box: box(g.querySelector('circle')) })),
      bars: [...svg.querySelectorAll('g.bar')].map((g) => ({
        name: g.querySelector('text.name').textContent, time: g.querySelector('text.time').textContent, box: box(g.querySelector('rect')),
      })),
    }));
  });
}

const crosses = (a, b) => a.left < b.right && b.left < a.right && a.top < b.bottom && b.top < a.bottom;
const inside = (a, b) => a.left >= b.left - 0.5 && a.right <= b.right + 0.5 && a.top >= b.top - 0.5 && a.bottom <= b.bottom + 0.5;

function checkBoxes(name, charts) {
  for (const chart of charts) {
    for (const t of chart.texts) {
      check(inside(t.box, chart.box), `${name} ${chart.id}: "${t.text}" leaves the chart`);
      for (const axis of chart.axes)
        check(!crosses(t.box, axis.box), `${name} ${chart.id}: "${t.text}" crosses the ${axis.cls}`);
    }
  }
}

async function open(name) {
  const page = await context.newPage();
  const requests = [];
  page.on('request', (r) => requests.push(r.url()));
  const url = 'file://' + pages[name].file;
  await page.goto(url);
  check(requests.length === 1 && requests[0] === url, `${name}: the page asked for ${JSON.stringify(requests)}`);
  return page;
}

// The sample bank.
{
  const page = await open('sample');
  const bank = readBank(sampleDir);
  const rows = await page.$$eval('#materials tbody tr', (r) => r.map((tr) => [...tr.cells].map((c) => c.textContent)));
  check(rows.length === 8, `sample: ${rows.length} rows, not 8`);
  check(rows.every((r, i) => r[0] === String(i + 1) && r[1] === bank[i].name), 'sample: the rows are not the bank in order');
  const headings = await page.$$eval('#materials thead th', (h) => h.map((th) => th.textContent));
  const keys = ['ZJOZZ', 'ZCOZZ', 'VMOZZ', 'EB', 'XGAMMA', 'XGAMAS', 'CHI', 'QF', 'QVAP', 'ZKOPY', 'FCO2', 'FCO', 'FS', 'FHC', 'FH2O', 'AFIRE', 'ZKOIG', 'PSI', 'TBURN', 'ZUFZZ'];
  const units = { ZJOZZ: 'W/(m·K)', ZCOZZ: 'kJ/(kg·K)', VMOZZ: 'kg/m³', QF: 'MJ/kg', QVAP: 'MJ/kg', ZKOPY: '°C', ZKOIG: '°C' };
  check(headings.length === 23 && headings[0] === 'No.' && headings[1] === 'Name' && headings[2].startsWith('Comment'), `sample: headings ${headings.slice(0, 3)}`);
  keys.forEach((key, i) => {
    const h = headings[3 + i] || '';
    check(h.startsWith(key) && (!units[key] || h.endsWith(units[key])), `sample: heading ${3 + i} is "${h}", not ${key} ${units[key] || ''}`);
  });
  // PINE's values in reading units.
  check(rows[2][3] === '0.14' && rows[2][4] === '2.85' && rows[2][5] === '640' && rows[2][10] === '17.9' && rows[2][19] === '349.85' && rows[2][7] === '',
    `sample: PINE's row is ${rows[2].slice(3).join('|')}`);

  const charts = await layout(page);
  const chart = charts.find((c) => c.id === 'ignitability');
  const points = bank.filter(drawable);
  check(chart && chart.points.length === points.length, `sample: ${chart?.points.length} points, not ${points.length}`);
  const axes = expectedAxes(points);
  const xAxis = chart.axes.find((a) => a.cls.includes('x-axis')).box;
  const yAxis = chart.axes.find((a) => a.cls.includes('y-axis')).box;
  const xLeft = (yAxis.left + yAxis.right) / 2, xRight = xAxis.right, yBottom = (xAxis.top + xAxis.bottom) / 2, yTop = yAxis.top;
  for (const m of points) {
    const p = chart.points.find((q) => q.name === m.name);
    check(p, `sample: no point named ${m.name}`);
    if (!p) continue;
    const x = xLeft + ((Math.log10(inertia(m)) - axes.low) / (axes.high - axes.low)) * (xRight - xLeft);
    const y = yBottom - ((celsius(m.ig) - axes.bottom) / (axes.top - axes.bottom)) * (yBottom - yTop);
    const cx = (p.box.left + p.box.right) / 2, cy = (p.box.top + p.box.bottom) / 2;
    check(Math.abs(cx - x) < 1.5 && Math.abs(cy - y) < 1.5, `sample: ${m.name} at (${cx}, ${cy}), not (${x}, ${y})`);
  }
  const notDrawn = await page.$$eval('.not-drawn', (p) => p.map((e) => e.textContent));
  check(notDrawn[0] === 'not drawn: GYPSUM BOARD (no ZKOIG), CONCRETE (no ZKOIG), GLASS FIBRE INSULATION (no ZKOIG), STEEL (no ZKOIG)', `sample: ${notDrawn[0]}`);

  const bars = charts.find((c) => c.id === 'ignition').bars;
  const order = [...points].sort((a, b) => seconds(a) - seconds(b));
  check(bars.map((b) => b.name).join() === order.map((m) => m.name).join(), `sample: bars ${bars.map((b) => b.name)}`);
  check(bars.every((b, i) => i === 0 || b.box.top > bars[i - 1].box.top), 'sample: the bars are not top to bottom');
  const longest = bars[bars.length - 1];
  bars.forEach((b, i) => {
    const t = seconds(order[i]);
    const shown = Number(b.time.replace(' s', ''));
    check(Math.abs(shown - t) <= Math.max(0.005 * t, 0.5), `sample: ${b.name} ${b.time}, not ${t} s`);
    const width = (b.box.right - b.box.left) / (longest.box.right - longest.box.left);
    check(Math.abs(width - t / seconds(order[order.length - 1])) < 0.01, `sample: ${b.name}'s bar is ${width} of the longest`);
  });
  checkBoxes('sample', charts);

  // The screenshot: its size, the background, the inside of the longest bar.
  const shot = path.join(outputDir, 'report-sample.png');
  const png = await page.screenshot({ path: shot, fullPage: true });
  const height = await page.evaluate(() => document.documentElement.scrollHeight);
  const scrollX = await page.evaluate(() => window.scrollX), scrollY = await page.evaluate(() => window.scrollY);
  const probe = await context.newPage();
  await probe.setContent('<canvas></canvas>');
  const pixels = await probe.evaluate(async ({ data, points }) => {
    const image = new Image();
    image.src = 'data:image/png;base64,' + data;
    await image.decode();
    const canvas = document.querySelector('canvas');
    canvas.width = image.width;
    canvas.height = image.height;
    const g = canvas.getContext('2d');
    g.drawImage(image, 0, 0);
    return { width: image.width, height: image.height, at: points.map(([x, y]) => [...g.getImageData(x, y, 1, 1).data]) };
  }, { data: png.toString('base64'), points: [[5, 5], [Math.round((longest.box.left + longest.box.right) / 2 + scrollX), Math.round((longest.box.top + longest.box.bottom) / 2 + scrollY)]] });
  await probe.close();
  check(pixels.width === 1280 && pixels.height === height, `sample: screenshot ${pixels.width}x${pixels.height}, not 1280x${height}`);
  const near = (a, b) => a.slice(0, 3).every((v, i) => Math.abs(v - b[i]) <= 3);
  check(near(pixels.at[0], [255, 255, 255]), `sample: the background is ${pixels.at[0]}`);
  check(near(pixels.at[1], [0x2e, 0x6d, 0xa4]), `sample: the inside of a bar is ${pixels.at[1]}`);
  await page.close();
}

// The full bank: 50 points and bars, and no text over an axis or outside.
{
  const page = await open('full');
  const charts = await layout(page);
  check(charts.find((c) => c.id === 'ignitability').points.length === 50, 'full: not 50 points');
  check(charts.find((c) => c.id === 'ignition').bars.length === 50, 'full: not 50 bars');
  checkBoxes('full', charts);
  await page.screenshot({ path: path.join(outputDir, 'report-full.png'), fullPage: true });
  await page.close();
}

// Markup and control bytes arrive as text.
{
  const page = await open('markup');
  const cells = await page.$$eval('#materials tbody tr', (r) => r.map((tr) => [tr.cells[1].textContent, tr.cells[2].textContent]));
  check(cells[0][0] === '<b>A&B "x" \'y\'', `markup: name ${cells[0][0]}`);
  check(cells[0][1] === 'ctl??? tab\tend', `markup: comment ${JSON.stringify(cells[0][1])}`);
  check(cells[1][0] === 'CAFé é' && cells[1][1] === '<script>alert(1)</script>', `markup: ${cells[1]}`);
  check((await page.$$('script, b')).length === 0, 'markup: a name became an element');
  await page.close();
}

await context.close();
fs.rmSync(profile, { recursive: true, force: true });
fs.rmSync(scratch, { recursive: true, force: true });
if (failures) {
  console.log(`${failures} failed`);
  process.exit(1);
}
console.log('passed');
