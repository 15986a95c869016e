// The page's speed in a headless browser (CHARTREC_BROWSER: chromium, the default, or firefox).
// unpaced: `?input=dc:0&rate=max` against the desktop build's varn (CHARTREC_VARN) on dc:0 with
// --rate max, in seven rounds on the same machine: the page runs until its title has given a
// second's figure, is paused, and varn runs once; then varn on noise five times. A shared
// machine's speed swings by half from one minute to the next, so the page and varn are measured
// in turn, and the target (at least a third of varn on dc:0) is judged on the median of the
// rounds' ratios; the medians of each and the best against the best are printed beside it.
// paced: `?input=sine:1&rate=200` for a minute, what it costs: the CPU time of the browser's
// processes (all of them), beside what the same browser takes over a blank page and over a bare
// canvas of the screen's size, shown as the page shows it, three of whose pixels change 60 times
// a second (what any frame costs the browser here), and in Chromium the renderer's own busy time
// (the DevTools protocol's TaskDuration and ScriptDuration).
// Usage: node tests/web/measure.mjs BUILT_PAGE_FOLDER [unpaced|paced [SECONDS]]
import { spawnSync } from 'node:child_process';
import fs from 'node:fs';

import { openPage, pageState, serveFolder, wait, waitForState } from './browser.mjs';
import { browserName, launchBrowser, reasonToSkip } from './launch.mjs';

const [folder, mode = 'unpaced', secondsText = '60'] = process.argv.slice(2);
const seconds = Number(secondsText);
const why = folder ? reasonToSkip(folder) : 'no built page named';
if (why || !['unpaced', 'paced'].includes(mode) || !(seconds > 0)) {
    console.error('usage: node tests/web/measure.mjs BUILT_PAGE_FOLDER [unpaced|paced [SECONDS]]' +
        (why ? ` (${why})` : ''));
    process.exit(2);
}

// The processor time, in seconds, of the process `root` and all its descendants now alive.
const ticksPerSecond = 100; // Linux's USER_HZ, in which /proc gives processor time
function treeSeconds(root) {
    const parents = new Map(), ticks = new Map();
    for (const entry of fs.readdirSync('/proc')) {
        if (!/^\d+$/.test(entry)) continue;
        let stat;
        try {
            stat = fs.readFileSync(`/proc/${entry}/stat`, 'utf8');
        } catch {
            continue; // gone since the folder was read
        }
        // After the command's name in brackets: state, parent, ... user time, system time.
        const fields = stat.slice(stat.lastIndexOf(')') + 2).split(' ');
        parents.set(Number(entry), Number(fields[1]));
        ticks.set(Number(entry), Number(fields[11]) + Number(fields[12]));
    }
    const inTree = (pid) => {
        for (let at = pid; at > 1; at = parents.get(at) ?? 0) if (at === root) return true;
        return false;
    };
    let total = 0;
    for (const [pid, count] of ticks) if (inTree(pid)) total += count;
    return total / ticksPerSecond;
}

// The share of a core the browser's processes took over `seconds` of the page at `url`, and
// in Chromium the renderer's busy and script time as shares of a core too.
async function costOf(browser, url) {
    const page = await openPage(browser, url);
    const session = browser.protocol === 'cdp' ? await page.createCDPSession() : null;
    if (session) await session.send('Performance.enable', { timeDomain: 'threadTicks' });
    const metrics = async () => {
        if (!session) return {};
        const { metrics: list } = await session.send('Performance.getMetrics');
        return Object.fromEntries(list.map(({ name, value }) => [name, value]));
    };
    await wait(3000); // past the start
    const pid = browser.process().pid;
    const [cpuBefore, metricsBefore, before] = [treeSeconds(pid), await metrics(), Date.now()];
    await wait(seconds * 1000);
    const [cpuAfter, metricsAfter, after] = [treeSeconds(pid), await metrics(), Date.now()];
    const elapsed = (after - before) / 1000;
    const share = (name) => (metricsAfter[name] - metricsBefore[name]) / elapsed;
    const title = await page.title();
    await page.close();
    return {
        processes: (cpuAfter - cpuBefore) / elapsed, title,
        ...(session ? { task: share('TaskDuration'), script: share('ScriptDuration') } : {}),
    };
}

const bareCanvas = 'data:text/html,' + encodeURIComponent(`<!DOCTYPE html>
<body style="background:#202020"><canvas width="640" height="200"
 style="width:600px;height:450px;image-rendering:pixelated"></canvas><script>
const context = document.querySelector('canvas').getContext('2d', { alpha: false });
const dot = context.createImageData(3, 3);
let frame = 0;
setInterval(() => { dot.data.fill(++frame & 255); context.putImageData(dot, 537, 92); }, 1000 / 60);
</script>`);

// varn's rates unpaced on `input`, in samples a second, of `runs` runs, in order; empty when a
// run failed.
const varnSamples = 20000000;
function varnRates(varn, input, runs) {
    const rates = [];
    for (let run = 0; run < runs; ++run) {
        const start = process.hrtime.bigint();
        const { status } = spawnSync(varn, ['--video', 'headless', '--input', input, '--rate', 'max',
            '--samples', String(varnSamples)], { stdio: 'ignore' });
        const seconds = Number(process.hrtime.bigint() - start) / 1e9;
        if (status !== 0) return [];
        rates.push(varnSamples / seconds);
    }
    return rates;
}
const medianOf = (sorted) => sorted[Math.floor(sorted.length / 2)];

const millions = (rate) => (rate / 1e6).toFixed(2);
const percent = (share) => `${(share * 100).toFixed(1)}%`;
const server = await serveFolder(folder);
const { browser, close } = await launchBrowser();
try {
    if (mode === 'unpaced') {
        const page = await openPage(browser, `${server.url}?input=dc:0&rate=max`);
        const varn = process.env.CHARTREC_VARN;
        const haveVarn = varn && fs.existsSync(varn);
        const title = async () => (await pageState(page)).title;
        const pauseButton = 'button[data-request="4"]';
        // The title's second figure from now: the first may count a pause.
        const nextFigure = async () => {
            let changes = 0;
            for (let last = await title(); changes < 2; await wait(50)) {
                const now = await title();
                if (now !== last && /samples\/s/.test(now)) ++changes;
                last = now;
            }
            return Number(/([0-9]+) samples\/s/.exec(await title())[1]);
        };
        const figures = [], dc = [], ratios = [];
        await waitForState(page, (s) => /samples\/s/.test(s.title), 'the page running', 20000);
        for (let round = 0; round < 7; ++round) {
            const figure = await nextFigure();
            figures.push(figure);
            if (!haveVarn) continue;
            await page.click(pauseButton);
            await waitForState(page, (s) => s.title === 'chartrec - paused', 'pause');
            const [rate] = varnRates(varn, 'dc:0', 1);
            if (rate) {
                dc.push(rate);
                ratios.push(figure / rate);
            }
            await page.click(pauseButton);
        }
        const sorted = (list) => [...list].sort((a, b) => a - b);
        const range = (list) => {
            const s = sorted(list);
            return `median ${millions(medianOf(s))} M samples/s (${millions(s[0])} to ` +
                `${millions(s.at(-1))})`;
        };
        console.log(`unpaced in ${browserName}, 7 rounds: ${range(figures)}`);
        if (!haveVarn) {
            console.log('against varn: no varn in CHARTREC_VARN');
        } else if (dc.length < figures.length) {
            console.log('against varn: varn failed');
        } else {
            const noise = varnRates(varn, 'noise', 5);
            console.log(`varn --video headless --rate max: dc:0 in the same rounds ${range(dc)}` +
                (noise.length ? `, noise 5 runs after them ${range(noise)}` : ', noise failed'));
            const share = medianOf(sorted(ratios));
            const best = sorted(figures).at(-1) / sorted(dc).at(-1);
            console.log(`the page against varn on dc:0: ${share.toFixed(2)}, the median of the ` +
                `rounds' ratios (${sorted(ratios).map((r) => r.toFixed(2)).join(' ')}); medians ` +
                `${(medianOf(sorted(figures)) / medianOf(sorted(dc))).toFixed(2)}, best against ` +
                `best ${best.toFixed(2)} (target at least 0.33: ${share >= 1 / 3 ? 'met' : 'missed'})`);
        }
    } else {
        const blank = await costOf(browser, 'about:blank');
        const canvas = await costOf(browser, bareCanvas);
        const paced = await costOf(browser, `${server.url}?input=sine:1&rate=200`);
        const renderer = paced.task === undefined ? ''
            : `; the renderer's main thread busy ${percent(paced.task)}, ` +
              `of which script ${percent(paced.script)}`;
        console.log(`paced at 200 samples/s in ${browserName} over ${seconds} s ` +
            `(${paced.title}): the browser's processes ${percent(paced.processes)} of a core ` +
            `(over a blank page ${percent(blank.processes)}, over a bare canvas drawn 60 times ` +
            `a second ${percent(canvas.processes)})${renderer}`);
    }
} finally {
    await close();
    server.close();
}
