// What the page's log and roll tests need beside the browser: varn, to write and replay logs as
// the desktop does, its screenshots read back, the page's canvas as the same pixels, and the
// zips the page saves read back.
import { execFileSync } from 'node:child_process';
import fs from 'node:fs';

// varn from CHARTREC_VARN (the build names the desktop build's); nothing where there is none.
export const varnProgram = process.env.CHARTREC_VARN && fs.existsSync(process.env.CHARTREC_VARN)
    ? process.env.CHARTREC_VARN : null;

// A headless varn run in `folder`; its standard error when it fails.
export function runVarn(folder, args) {
    try {
        execFileSync(varnProgram, ['--video', 'headless', ...args],
            { cwd: folder, stdio: ['ignore', 'ignore', 'pipe'], encoding: 'utf8' });
    } catch (e) {
        throw new Error(`varn ${args.join(' ')} failed (${e.status}): ${e.stderr}`);
    }
}

// A binary PPM as varn's --screenshot writes it: its size and 3 bytes a pixel.
export function readPpm(file) {
    const bytes = fs.readFileSync(file);
    const header = /^P6\s+(\d+)\s+(\d+)\s+255\s/.exec(bytes.subarray(0, 32).toString('latin1'));
    if (!header) throw new Error(`${file} is not a binary PPM`);
    return { width: Number(header[1]), height: Number(header[2]),
        pixels: bytes.subarray(header[0].length) };
}

// The canvas as the same: its size and 3 bytes a pixel.
export async function canvasPixels(page) {
    const { width, height, base64 } = await page.evaluate(() => {
        const canvas = document.getElementById('screen');
        const data = canvas.getContext('2d').getImageData(0, 0, canvas.width, canvas.height).data;
        let text = '';
        for (let i = 0; i < data.length; i += 4)
            text += String.fromCharCode(data[i], data[i + 1], data[i + 2]);
        return { width: canvas.width, height: canvas.height, base64: btoa(text) };
    });
    return { width, height, pixels: Buffer.from(base64, 'base64') };
}

// How many pixels two pictures of one size differ in.
export function differingPixels(a, b) {
    if (a.width !== b.width || a.height !== b.height) return Infinity;
    let count = 0;
    for (let i = 0; i < a.pixels.length; i += 3)
        if (a.pixels[i] !== b.pixels[i] || a.pixels[i + 1] !== b.pixels[i + 1]
            || a.pixels[i + 2] !== b.pixels[i + 2]) ++count;
    return count;
}

// The entries of a zip stored as the page writes it: names and bytes.
export function storedZipEntries(bytes) {
    const entries = [];
    for (let at = 0; bytes.readUInt32LE(at) === 0x04034b50;) {
        const size = bytes.readUInt32LE(at + 18), nameLength = bytes.readUInt16LE(at + 26);
        const name = bytes.subarray(at + 30, at + 30 + nameLength).toString();
        const start = at + 30 + nameLength;
        entries.push({ name, bytes: bytes.subarray(start, start + size) });
        at = start + size;
    }
    return entries;
}
