// The page's sample logs in the browser: a run's CSV and WAV logs saved and replayed by varn
// into the page's chart, and varn's logs opened on the page replayed into varn's chart, pixel for
// pixel. Run by ctest in the web build: CHARTREC_WEB_DIR names the built page, CHARTREC_VARN
// the desktop build's varn.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
    downloadInto, newDownload, openPage, waitForState,
} from './browser.mjs';
import { describeInBrowser } from './launch.mjs';
import { canvasPixels, differingPixels, readPpm, runVarn, varnProgram } from './logFiles.mjs';
import { running } from './pageFacts.mjs';

const why = !varnProgram ? 'no varn in CHARTREC_VARN (build the ci preset first)' : null;

// A run's chart as varn's replay of `log` draws it, with the same keys.
function varnReplay(folder, log, keys) {
    const shot = path.join(folder, `${path.basename(log)}.ppm`);
    runVarn(folder, ['--input', `file:${log}`, '--keys', keys, '--screenshot', shot]);
    return readPpm(shot);
}

describeInBrowser('the page\'s sample logs', ({ server, plain, scratch }) => {

    test('a run\'s CSV and WAV logs, saved after it, replay in varn into the page\'s chart',
        async () => {
            const keys = '500:B 1200:] 2000:F';
            const page = await openPage(plain.browser, `${server.url}?input=noise:0.8&rate=500&` +
                `samples=2500&marks=700:valve&keys=${encodeURIComponent(keys)}`);
            const folder = fs.mkdtempSync(path.join(scratch, 'saved-'));
            await downloadInto(page, folder);
            await waitForState(page, (s) => s.ended !== '', 'the end of the samples', 20000);
            const chart = await canvasPixels(page);
            await page.click('#log-wav');
            const wav = await newDownload(folder, /^chartrec-log-\d{8}-\d{6}\.wav$/);
            await page.click('#log-csv');
            const csv = await newDownload(folder, /^chartrec-log-\d{8}-\d{6}\.csv$/);
            assert.match((await waitForState(page, (s) => s.notice.includes(csv), 'the notice'))
                .notice, /^chartrec: sample log of 2500 samples as /);
            const text = fs.readFileSync(path.join(folder, csv), 'utf8');
            assert.match(text, new RegExp('^# chartrec sample log\n' +
                '# start \\d{4}-\\d\\d-\\d\\dT[0-9:]{8}[+-]\\d\\d:\\d\\d\n' +
                '# rate 500\nsample,seconds,raw\n0,0,\\d+\n'));
            assert.match(text, /\n699,1\.398,\d+\n# mark 699 valve\n700,/);
            assert.match(text, /\n2499,4\.998,\d+\n$/);
            for (const log of [wav, csv]) {
                const replay = varnReplay(folder, path.join(folder, log), keys);
                assert.equal(differingPixels(replay, chart), 0, `${log}: varn's replay`);
            }
            // And the roll of the page's run, from its log.
            runVarn(folder, ['--input', `file:${path.join(folder, wav)}`, '--roll', 'run.pdf']);
            assert.equal(fs.readFileSync(path.join(folder, 'run.pdf')).subarray(0, 5).toString(),
                '%PDF-');
            await page.close();
        });

    test('varn\'s logs opened on the page replay into varn\'s chart, marks and rate changes ' +
        'included; a broken log is said', async () => {
        const folder = fs.mkdtempSync(path.join(scratch, 'varn-'));
        // A CSV log with a change of rate and a mark; varn's replay of it logs a 200 Hz WAV of
        // the same run.
        let made = '# chartrec sample log\n# start 2026-12-23T15:04:05+01:00\n# rate 200\n' +
            'sample,seconds,raw\n';
        for (let i = 0; i < 1600; ++i) {
            if (i === 800) made += '# rate 1000 from sample 800\n';
            made += `${i},${i < 800 ? i / 200 : 4 + (i - 800) / 1000},${(i * 37) % 180 + 40}\n`;
            if (i === 1000) made += '# mark 1000 pump B\n';
        }
        fs.writeFileSync(path.join(folder, 'made.csv'), made);
        runVarn(folder, ['--input', 'file:made.csv', '--record', 'log.wav']);
        const keys = '300:B 1100:]';
        const page = await openPage(plain.browser,
            `${server.url}?input=dc:0&samples=1600&keys=${encodeURIComponent(keys)}`);
        await waitForState(page, running, 'the run');
        for (const log of ['log.wav', 'made.csv']) {
            const replay = varnReplay(folder, path.join(folder, log), keys);
            await (await page.$('#audio-file')).uploadFile(path.join(folder, log));
            await waitForState(page, (s) => s.input.startsWith(`input: file:${log}, a sample log`),
                `${log} opened`);
            await waitForState(page, (s) => s.ended !== '', `the end of ${log}`, 20000);
            assert.equal(differingPixels(await canvasPixels(page), replay), 0, log);
        }
        // A log of ours whose metadata is not ours to read is said, and the run goes on as it was.
        const broken = fs.readFileSync(path.join(folder, 'log.wav'));
        broken.write('chartrec sample log 9', 44);
        fs.writeFileSync(path.join(folder, 'broken.wav'), broken);
        await (await page.$('#audio-file')).uploadFile(path.join(folder, 'broken.wav'));
        const state = await waitForState(page, (s) => s.notice.includes('broken.wav'), 'the fault');
        assert.equal(state.notice,
            'chartrec: cannot open sample log \'broken.wav\': its metadata chunk cannot be read');
        await page.close();
    });
}, { why });
