// The page's roll as pages in headless Chromium: laid out as varn lays out its pages, printed to
// PDF by the browser (the print dialog's own path, Page.printToPDF) and read back for its rows
// and marks, and saved as SVG and PNG pages in one zip. Run by ctest in the web build:
// CHARTREC_WEB_DIR names the built page, CHARTREC_VARN the desktop build's varn.
import assert from 'node:assert/strict';
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import {
    downloadInto, newDownload, openPage, waitForState,
} from './browser.mjs';
import { describeInBrowser } from './launch.mjs';
import { runVarn, storedZipEntries, varnProgram } from './logFiles.mjs';

const pdftotext = (() => {
    try {
        return execFileSync('sh', ['-c', 'command -v pdftotext'], { encoding: 'utf8' }).trim();
    } catch {
        return null;
    }
})();
const why = !varnProgram ? 'no varn in CHARTREC_VARN (build the ci preset first)'
    : !pdftotext ? 'no pdftotext (poppler-utils)' : null;

// A PDF's pages as pdftotext reads them: each page's words, top to bottom.
function pdfPages(file) {
    const html = execFileSync(pdftotext, ['-bbox', file, '-'], { encoding: 'utf8' });
    return html.split('<page ').slice(1).map((page) => Array.from(
        page.matchAll(/<word xMin="([0-9.]+)" yMin="([0-9.]+)"[^>]*>([^<]*)<\/word>/g),
        (word) => ({ x: Number(word[1]), y: Number(word[2]), text: word[3] })));
}

describeInBrowser('the page\'s roll as pages', ({ server, plain, scratch }) => {

    test('Print roll shows the pages varn makes, one a sheet, their rows and marks; Save roll ' +
        'pages zips them as SVG and PNG', async () => {
        // Two and a half minutes of a run, with two marks, replayed unpaced on the page: its roll
        // is the run's, timed by the log.
        runVarn(scratch, ['--input', 'sine:0.2', '--samples', '30000', '--marks',
            '3000:valve 15000:"pump B"', '--record', 'run.csv', '--roll', 'varn.pdf']);
        const page = await openPage(plain.browser,
            `${server.url}?input=dc:0&rate=max&samples=30000`);
        const folder = fs.mkdtempSync(path.join(scratch, 'saved-'));
        await downloadInto(page, folder);
        await waitForState(page, (s) => s.input === 'input: dc:0', 'the first run');
        await (await page.$('#audio-file')).uploadFile(path.join(scratch, 'run.csv'));
        await waitForState(page, (s) => s.input.startsWith('input: file:run.csv'), 'the log');
        // The replay's roll, two and a half minutes long, once the run has ended.
        await page.waitForFunction(() => / to \+0:02:/.test(
            document.getElementById('roll-line').textContent) &&
            !document.getElementById('ended').hidden, { timeout: 20000 });

        const opened = new Promise((resolve) => plain.browser.once('targetcreated', resolve));
        await page.click('#roll-print');
        const printable = await (await opened).page();
        await printable.waitForFunction(() => document.querySelectorAll('.sheet svg').length > 0);
        await printable.pdf({ path: path.join(folder, 'printed.pdf'), preferCSSPageSize: true,
            printBackground: true });
        const printed = pdfPages(path.join(folder, 'printed.pdf'));
        const varn = pdfPages(path.join(scratch, 'varn.pdf'));
        assert.equal(printed.length, varn.length, 'one sheet a page');
        const words = (pages) => pages.flat().map((word) => word.text);
        // The same texts as varn's pages: the header, each row's date and times, the scale, the
        // marks with their times.
        assert.deepEqual(words(printed), words(varn));
        const rowStarts = printed[0].filter((word) => /^\+0:0[0-2]:00$/.test(word.text));
        assert.ok(rowStarts.length >= 6, `rows and their scales: ${rowStarts.length}`);
        for (const mark of ['valve', 'pump']) {
            const [inPrint] = printed[0].filter((word) => word.text === mark);
            const [inVarn] = varn[0].filter((word) => word.text === mark);
            assert.ok(inPrint, `${mark} printed`);
            // Where varn puts it on the sheet, within a point or two (the typefaces' metrics).
            assert.ok(Math.abs(inPrint.x - inVarn.x) < 3 && Math.abs(inPrint.y - inVarn.y) < 3,
                `${mark} at ${inPrint.x},${inPrint.y}, varn's at ${inVarn.x},${inVarn.y}`);
        }
        await printable.close();

        await page.click('#roll-pages');
        const zip = await newDownload(folder, /^chartrec-roll-.*-pages\.zip$/, [], 20000);
        const entries = storedZipEntries(fs.readFileSync(path.join(folder, zip)));
        assert.deepEqual(entries.map((entry) => path.extname(entry.name)), ['.svg', '.png']);
        assert.match(entries[0].bytes.toString(), /^<\?xml[^]*<text[^>]*>valve/);
        const png = entries[1].bytes;
        assert.equal(png.subarray(1, 4).toString(), 'PNG');
        assert.deepEqual([png.readUInt32BE(16), png.readUInt32BE(20)], [1684, 1190]);
        assert.match((await waitForState(page, (s) => s.notice.includes(zip), 'the notice')).notice,
            /^chartrec: roll as 1 page, SVG and PNG, in /);
        await page.close();
    });
}, { why });
