// The page paced at 200 samples a second, as light as it can be: about one turn of the browser
// for each sample (none spent on polls right after a wait, nor on waits woken early), only what
// changed put on the canvas, and the canvas then showing the frame whole. Run by ctest in the
// web build: CHARTREC_WEB_DIR names the built page.
import assert from 'node:assert/strict';
import fs from 'node:fs';
import path from 'node:path';
import { test } from 'node:test';

import { downloadInto, newDownload, openPage, wait, waitForState } from './browser.mjs';
import { describeInBrowser } from './launch.mjs';
import { running } from './pageFacts.mjs';

// A digest of an image's pixels (a data: address) or of the canvas's, drawn the same way.
function pixelDigest(page, source) {
    return page.evaluate(async (address) => {
        let canvas = document.getElementById('screen');
        if (address) {
            const image = new Image();
            image.src = address;
            await image.decode();
            canvas = document.createElement('canvas');
            canvas.width = image.width;
            canvas.height = image.height;
            canvas.getContext('2d').drawImage(image, 0, 0);
        }
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let hash = 2166136261;
        for (let i = 0; i < data.length; ++i) hash = Math.imul(hash ^ data[i], 16777619);
        return `${canvas.width}x${canvas.height} ${hash >>> 0}`;
    }, source);
}

describeInBrowser('the page paced', ({ server, plain, scratch }) => {
    test('at 200 samples a second: a turn a sample, only what changed put on the canvas, and ' +
        'the canvas the frame whole', async () => {
        const page = await openPage(plain.browser, `${server.url}?input=sine:1&rate=200`);
        const folder = fs.mkdtempSync(path.join(scratch, 'shots-'));
        await downloadInto(page, folder);
        await waitForState(page, (s) => running(s) && s.height === 200, 'the chart');
        await page.evaluate(() => {
            const seen = { turns: 0, puts: [], since: performance.now() };
            window.pacedSeen = seen;
            const sleep = window.chartrecPage.sleep;
            window.chartrecPage.sleep = (...waits) => {
                ++seen.turns;
                return sleep(...waits);
            };
            const put = CanvasRenderingContext2D.prototype.putImageData;
            CanvasRenderingContext2D.prototype.putImageData = function (image, x, y, ...box) {
                seen.puts.push(box.length ? box[2] * box[3] : image.width * image.height);
                return put.call(this, image, x, y, ...box);
            };
        });
        await wait(3000);
        const seen = await page.evaluate(() => ({
            ...window.pacedSeen, seconds: (performance.now() - window.pacedSeen.since) / 1000,
        }));
        // A turn for each sample, and for some of the frames between them: well under the two
        // and a half a sample it took when polls and early wake-ups took turns of their own.
        const turnsPerSample = seen.turns / (seen.seconds * 200);
        assert.ok(turnsPerSample < 2, `${seen.turns} turns in ${seen.seconds} s`);
        // A frame changes the pen's tip, or the chart band as the paper moves on: together far
        // less than whole screens.
        assert.ok(seen.puts.length >= 30, `${seen.puts.length} frames`);
        const put = seen.puts.reduce((sum, pixels) => sum + pixels, 0);
        assert.ok(put < seen.puts.length * 640 * 200 / 4, seen.puts.join(' '));

        // Paused, what the canvas shows is the screenshot's frame, pixel for pixel.
        await page.click('button[data-request="4"]');
        await waitForState(page, (s) => s.title === 'chartrec - paused', 'pause');
        await page.click('button[data-request="1"]');
        const name = await newDownload(folder, /^chartrec-\d{8}-\d{6}\.png$/);
        const png = fs.readFileSync(path.join(folder, name)).toString('base64');
        assert.equal(await pixelDigest(page, null),
            await pixelDigest(page, `data:image/png;base64,${png}`));
        await page.close();
    });
});
