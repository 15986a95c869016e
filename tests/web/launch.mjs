// Which browser the page tests drive and how it is started: Debian's Chromium over the DevTools
// protocol or Debian's Firefox ESR over WebDriver BiDi, both through puppeteer-core, chosen by
// CHARTREC_BROWSER (chromium, the default, or firefox). describeInBrowser gives a test file the
// built page served, the browser started and a scratch folder, or skips it saying why; a test
// written with these helpers runs in either browser unchanged.
import { execFileSync } from 'node:child_process';
import { createRequire } from 'node:module';
import fs from 'node:fs';
import os from 'node:os';
import path from 'node:path';
import { after, before, describe } from 'node:test';

import { pageFolder, serveFolder, writeToneWav } from './browser.mjs';

const require = createRequire(import.meta.url);

const browsers = {
    chromium: {
        puppeteerName: 'chrome',
        variable: 'CHARTREC_CHROMIUM',
        commands: ['chromium', 'chromium-browser', 'google-chrome'],
    },
    firefox: {
        puppeteerName: 'firefox',
        variable: 'CHARTREC_FIREFOX',
        commands: ['firefox-esr', 'firefox'],
    },
};

export const browserName = process.env.CHARTREC_BROWSER || 'chromium';
export const inFirefox = browserName === 'firefox';

// The browser's program from its variable or the PATH; null where there is none.
export function findBrowser() {
    const known = browsers[browserName];
    if (!known) return null;
    if (process.env[known.variable]) return process.env[known.variable];
    for (const name of known.commands) {
        try {
            return execFileSync('sh', ['-c', `command -v ${name}`], { encoding: 'utf8' }).trim();
        } catch {
            // not this one
        }
    }
    return null;
}

function puppeteerOrNull() {
    try {
        return require('puppeteer-core');
    } catch {
        return null;
    }
}

// Why the page tests cannot run here on the built page in `folder`, or null.
export function reasonToSkip(folder = pageFolder) {
    if (!folder) return 'CHARTREC_WEB_DIR names no built page';
    if (!browsers[browserName])
        return `CHARTREC_BROWSER '${browserName}' is neither chromium nor firefox`;
    if (!findBrowser()) {
        const { commands, variable } = browsers[browserName];
        return `no ${browserName} on the PATH (${commands.join(', ')}) or in ${variable}`;
    }
    if (!puppeteerOrNull()) return 'puppeteer-core is not installed (scripts/setup.sh test)';
    return null;
}

// Chromium's switches: nothing of the network's, and the page's audio starting without a click,
// as it does once a person has clicked. `tone`: a WAV the fake microphone plays.
function chromiumArguments(tone) {
    const asRoot = process.getuid && process.getuid() === 0;
    return ['--headless', '--disable-gpu', '--disable-quic', '--no-first-run',
        '--disable-background-networking', '--disable-component-update', '--disable-sync',
        '--autoplay-policy=no-user-gesture-required', ...(asRoot ? ['--no-sandbox'] : []),
        ...(tone ? ['--use-fake-ui-for-media-stream', '--use-fake-device-for-media-stream',
            `--use-file-for-fake-audio-capture=${tone}`] : [])];
}

// Firefox's preferences for the same. Firefox's audio runs only with a sound server to play to,
// which a headless machine has not: its mock sound device stands in, as Chromium's fake one
// does. Its fake microphone plays one sine at a level of its own, not a file: the first tone's
// frequency. Without it the microphone is refused, as headless Chromium refuses it, rather than
// asked for in a prompt nobody answers.
function firefoxPreferences(tones) {
    return {
        'media.autoplay.default': 0,
        'media.autoplay.blocking_policy': 0,
        'media.cubeb.force_mock_context': true,
        ...(tones ? {
            'media.navigator.streams.fake': true,
            'media.navigator.permission.disabled': true,
            'media.navigator.audio.fake_frequency': tones[0][0],
        } : { 'permissions.default.microphone': 2 }),
    };
}

// A headless browser with a profile of its own, removed when it closes. `microphoneTones`: the
// fake microphone plays the sum of these [hertz, amplitude] sines (Chromium) or the first
// (Firefox).
export async function launchBrowser({ microphoneTones } = {}) {
    const puppeteer = require('puppeteer-core');
    const profile = fs.mkdtempSync(path.join(os.tmpdir(), `chartrec-${browserName}-`));
    let tone = null;
    if (microphoneTones && !inFirefox) {
        tone = path.join(profile, 'microphone.wav');
        writeToneWav(tone, 5, microphoneTones);
    }
    try {
        const browser = await puppeteer.launch({
            browser: browsers[browserName].puppeteerName,
            executablePath: findBrowser(),
            headless: true,
            userDataDir: profile,
            ...(inFirefox ? { extraPrefsFirefox: firefoxPreferences(microphoneTones) }
                : { args: chromiumArguments(tone) }),
        });
        return {
            browser,
            async close() {
                await browser.close();
                fs.rmSync(profile, { recursive: true, force: true });
            },
        };
    } catch (error) {
        fs.rmSync(profile, { recursive: true, force: true });
        throw error;
    }
}

// The page tests of one file: `body({ server, plain, scratch })` declares them, with the built
// page served at `server.url`, the browser `plain.browser` started with nothing of its own, and
// a scratch folder, all there from the first test on and gone after the last. Named with the
// browser, skipped with the reason where it cannot run, or where `why` gives one of the file's own.
export function describeInBrowser(title, body, { why: ownReason = null } = {}) {
    const why = reasonToSkip() ?? ownReason;
    if (why) console.log(`# skipped: ${why}`);
    describe(`${title} in ${browserName}`, { skip: why ?? false }, () => {
        const server = { url: '' };
        const plain = { browser: null };
        const scratch = fs.mkdtempSync(path.join(os.tmpdir(), 'chartrec-page-'));
        before(async () => {
            Object.assign(server, await serveFolder(pageFolder));
            Object.assign(plain, await launchBrowser());
        });
        after(async () => {
            await plain.close?.();
            server.close?.();
            fs.rmSync(scratch, { recursive: true, force: true });
        });
        body({ server, plain, scratch });
    });
}
