// A station watched on the page through a broker's WebSocket listener: varn publishes to a real
// mosquitto on loopback, the page subscribes through the WebSocket listener and charts what
// arrives as varn's mqtt:// input does, and a broker that goes away holds the chart, not the
// page. Run by ctest in the web build: CHARTREC_WEB_DIR names the built page, CHARTREC_VARN the
// desktop build's varn.
import assert from 'node:assert/strict';
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
    canvasDigest, downloadInto, newDownload, openPage, pageState, wait, waitForState,
} from './browser.mjs';
import { brokerMissing, startBroker, waitUntil } from './broker.mjs';
import { describeInBrowser } from './launch.mjs';
import { canvasPixels, differingPixels, readPpm, runVarn, varnProgram } from './logFiles.mjs';
import { running } from './pageFacts.mjs';

// The chart's screen, whose every change a run's conversions make.
const screenBox = { left: 0, top: 0, width: 640, height: 200 };

const why = !varnProgram ? 'no varn in CHARTREC_VARN (build the ci preset first)' : brokerMissing();

// A CSV log of a station's run with a change of rate and two marks.
function stationLog(file) {
    let made = '# chartrec sample log\n# start 2026-12-23T15:04:05+01:00\n# rate 200\n' +
        'sample,seconds,raw\n';
    for (let i = 0; i < 1600; ++i) {
        if (i === 800) made += '# rate 1000 from sample 800\n';
        made += `${i},${i < 800 ? i / 200 : 4 + (i - 800) / 1000},${(i * 37) % 180 + 40}\n`;
        if (i === 300 || i === 1000) made += `# mark ${i} pump ${i}\n`;
    }
    fs.writeFileSync(file, made);
}

// A log's lines but for its start and the wall clock's readings (a watch is taken in real time).
const withoutStart = (text) => text.split('\n')
    .filter((line) => !line.startsWith('# start ') && !line.startsWith('# utc ')).join('\n');

describeInBrowser('a station watched through the broker', ({ server, plain, scratch }) => {

    test('the page charts a published station as varn replays its log, marks and changes of ' +
        'rate included', async () => {
        const folder = fs.mkdtempSync(path.join(scratch, 'charted-'));
        const broker = await startBroker(folder);
        try {
            stationLog(path.join(folder, 'station.csv'));
            const keys = '200:B 1100:]';
            const page = await openPage(plain.browser, `${server.url}?input=` +
                `${broker.webSocketUrl('lab/p')}&samples=1600&keys=${encodeURIComponent(keys)}`);
            await downloadInto(page, folder);
            await waitForState(page, (s) => s.input.endsWith(', waiting for the station'),
                'the wait for the station');
            // The page and its MQTT client come whole from where the page is served.
            const loaded = await page.evaluate(() =>
                performance.getEntriesByType('resource').map((entry) => entry.name));
            assert.ok(loaded.includes(`${server.url}mqtt.min.js`), loaded.join(' '));
            assert.deepEqual(loaded.filter((name) => !name.startsWith(server.url)
                && !name.startsWith('blob:')), []);
            // Subscribed before the station starts, so that the chart starts with its run.
            await waitUntil(() => broker.subscribed('lab/p'), 'the page\'s subscription');
            runVarn(folder, ['--input', 'file:station.csv', '--publish',
                broker.plainUrl('lab/p'), '--record', 'station.wav']);
            await waitForState(page, (s) => s.input.endsWith(', a station charted live'),
                'the station charted');
            await waitForState(page, (s) => s.ended !== '', 'the end of the samples', 30000);
            const shot = path.join(folder, 'replay.ppm');
            runVarn(folder, ['--input', 'file:station.wav', '--keys', keys, '--screenshot', shot]);
            assert.equal(differingPixels(await canvasPixels(page), readPpm(shot)), 0);
            // The page's own log of what it charted is the station's: every sample at its time
            // through the change of rate, and the marks.
            await page.click('#log-csv');
            const csv = await newDownload(folder, /^chartrec-log-\d{8}-\d{6}\.csv$/);
            runVarn(folder, ['--input', 'file:station.wav', '--record', 'replay.csv']);
            const watched = fs.readFileSync(path.join(folder, csv), 'utf8');
            assert.match(watched, /\n# rate 1000 from sample 800\n/);
            assert.match(watched, /\n# mark 1000 pump 1000\n/);
            assert.equal(withoutStart(watched),
                withoutStart(fs.readFileSync(path.join(folder, 'replay.csv'), 'utf8')));
            await page.close();
        } finally {
            await broker.stop();
        }
    });

    test('a broker stopped mid-run is said on the page, the chart waits, and goes on when the ' +
        'broker is back', async () => {
        const folder = fs.mkdtempSync(path.join(scratch, 'away-'));
        const broker = await startBroker(folder);
        const fifo = path.join(folder, 'input.fifo');
        execFileSync('mkfifo', [fifo]);
        let station = null, feeding = null, feed = null;
        try {
            const page = await openPage(plain.browser,
                `${server.url}?input=${broker.webSocketUrl('lab/q')}`);
            await waitUntil(() => broker.subscribed('lab/q'), 'the page\'s subscription');
            // A station paced by its input: a FIFO fed 50 bytes a second.
            station = spawn(varnProgram, ['--video', 'headless', '--input', `raw:${fifo}`,
                '--rate', '50', '--publish', broker.plainUrl('lab/q')], { stdio: 'ignore' });
            feed = await fs.promises.open(fifo, 'w');
            let level = 0;
            feeding = setInterval(() => {
                level = (level + 7) % 256;
                feed.write(Uint8Array.of(level)).catch(() => {});
            }, 20);
            await waitForState(page, running, 'the chart', 20000);
            await broker.stop();
            const away = await waitForState(page, (s) => /lost its broker/.test(s.notice),
                'the line saying the broker went away');
            assert.match(away.notice, new RegExp('^chartrec: input \'mqtt\\+ws://127\\.0\\.0\\.1:' +
                '\\d+/lab/q\' lost its broker.*; the chart waits for it to come back$'));
            // The chart holds while the page answers at once.
            const held = await canvasDigest(page, screenBox);
            const asked = Date.now();
            await page.evaluate(() => document.getElementById('settings').open);
            assert.ok(Date.now() - asked < 1000, 'the page answers while the chart waits');
            await wait(2000);
            assert.equal(await canvasDigest(page, screenBox), held, 'the chart waits');
            // The page's own buttons are served while the chart waits: the roll viewer opens,
            // and closes again on the screen as it was.
            const viewerPressed = () =>
                page.$eval('#roll-viewer', (button) => button.getAttribute('aria-pressed'));
            await page.click('#roll-viewer');
            await waitUntil(async () => await viewerPressed() === 'true',
                'the roll viewer while the chart waits', 5000);
            await page.click('#roll-viewer');
            await waitUntil(async () => await viewerPressed() === 'false',
                'the screen again while the chart waits', 5000);
            assert.equal(await canvasDigest(page, screenBox), held, 'the chart still waits');
            await broker.start();
            await waitForState(page, (s) => /: connected again$/.test(s.notice),
                'the line saying the broker is back', 20000);
            await waitUntil(async () => await canvasDigest(page, screenBox) !== held,
                'the chart going on', 20000);
            await page.close();
        } finally {
            clearInterval(feeding);
            station?.kill('SIGTERM');
            await feed?.close();
            await broker.stop();
        }
    });

    test('a broker that asks for a login refuses the page without one, and takes it from the ' +
        'settings, which keep it out of the address', async () => {
        const folder = fs.mkdtempSync(path.join(scratch, 'login-'));
        const broker = await startBroker(folder, { login: ['station', 's3cret'] });
        try {
            const station = broker.webSocketUrl('lab/r');
            const page = await openPage(plain.browser, `${server.url}?input=${station}`);
            const refused = await waitForState(page, (s) => s.error !== '', 'the refusal');
            assert.equal(refused.error,
                `chartrec: input '${station}' refused the connection: Not authorized`);
            // The panel shows the station the address holds; its login goes with the run.
            await page.click('#settings summary');
            assert.equal(await page.$eval('#setting-input', (input) => input.value), 'station');
            assert.equal(await page.$eval('#setting-station', (input) => input.value), station);
            await page.type('#broker-user', 'station');
            await page.type('#broker-password', 's3cret');
            await page.click('#setting-start');
            await waitUntil(() => broker.subscribed('lab/r'), 'the page\'s subscription');
            assert.equal((await pageState(page)).error, '');
            const address = await page.evaluate(() => location.href);
            assert.equal(decodeURIComponent(address), `${server.url}?input=${station}`);
            await page.close();
        } finally {
            await broker.stop();
        }
    });
}, { why });
