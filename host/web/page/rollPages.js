'use strict';
// The roll as pages, laid out by the C++ as varn lays out its pages (host/roll/RollPlan.cpp) and
// handed over one SVG a page (host/web/WebRoll.cpp): shown in a document of their own for the
// browser's print dialog (one page a sheet), or saved in one archive with a PNG of each. page.js
// makes them with what it shares of the page.

window.chartrecRollPages = ({ element, callRun, download, showNotice, roll, storedZip }) => {
    // The pages' typeface as the browser sets it, which the C++ lays their texts out with.
    const measure = document.createElement('canvas').getContext('2d');
    function textWidth(text, size, bold) {
        measure.font = `${bold ? 'bold ' : ''}${size}px "DejaVu Sans", sans-serif`;
        return measure.measureText(text).width;
    }

    let pages = []; // the SVG pages handed over so far

    element('roll-print').addEventListener('click', () => {
        if (roll()) callRun('chartrec_page_roll_pages', roll(), 1);
    });
    element('roll-pages').addEventListener('click', () => {
        if (roll()) callRun('chartrec_page_roll_pages', roll(), 0);
    });

    const rollPage = (svg) => pages.push(svg);

    function rollPagesDone(name, print, label) {
        const made = pages;
        pages = [];
        if (!made.length) {
            showNotice('chartrec: the roll has no pages left to show');
        } else if (print) {
            showPrintable(made, name, label);
        } else {
            savePages(made, name, label).catch((e) => showNotice(
                `chartrec: the browser could not make the roll's pages (${e.message || e})`));
        }
    }

    // ---- For the print dialog -----------------------------------------------------------------
    // A sheet of A4 landscape a page, as the pages are laid out; on screen with a Print button.
    function showPrintable(svgs, name, label) {
        const sheets = svgs.map((svg) =>
            `<div class="sheet">${svg.replace(/^<\?xml[^>]*>\s*/, '')}</div>`).join('\n');
        const html = `<!DOCTYPE html>
<html lang="en"><head><meta charset="utf-8"><title>${name}</title>
<style>
@page { size: 297mm 210mm; margin: 0; }
html, body { margin: 0; background: #777; }
.sheet { width: 297mm; height: 210mm; margin: 6mm auto; background: #fff; overflow: hidden;
  break-after: page; }
.sheet:last-child { break-after: auto; }
.sheet svg { display: block; width: 100%; height: 100%; }
button { margin: 6mm; font-size: 1rem; }
@media print { html, body { background: none; } .sheet { margin: 0; } button { display: none; } }
</style></head>
<body><button type="button" onclick="print()">Print</button>
${sheets}
</body></html>`;
        const url = URL.createObjectURL(new Blob([html], { type: 'text/html' }));
        const shown = window.open(url, '_blank');
        setTimeout(() => URL.revokeObjectURL(url), 60000);
        showNotice(shown ? `chartrec: roll as ${label} in a new window, to print`
            : 'chartrec: the browser blocked the window of the roll\'s pages; allow it pop-ups');
    }

    // ---- One archive --------------------------------------------------------------------------
    async function savePages(svgs, name, label) {
        const files = [];
        for (const [i, svg] of svgs.entries()) {
            const number = String(i + 1).padStart(3, '0');
            const bytes = new TextEncoder().encode(svg);
            files.push({ name: `${name}-${number}.svg`, bytes });
            files.push({ name: `${name}-${number}.png`, bytes: await pngOf(svg) });
        }
        download(new Blob([storedZip(files)], { type: 'application/zip' }), `${name}.zip`);
        showNotice(`chartrec: roll as ${label}, SVG and PNG, in ${name}.zip`);
    }

    // The page drawn at 144 pixels an inch (a dot of the paper a pixel), as varn's PNG pages.
    async function pngOf(svg) {
        const box = /viewBox="0 0 ([0-9.]+) ([0-9.]+)"/.exec(svg);
        const url = URL.createObjectURL(new Blob([svg], { type: 'image/svg+xml' }));
        try {
            const image = new Image();
            image.src = url;
            await image.decode();
            const canvas = document.createElement('canvas');
            canvas.width = Math.round(Number(box[1]) * 2);
            canvas.height = Math.round(Number(box[2]) * 2);
            const context = canvas.getContext('2d');
            context.fillStyle = '#ffffff';
            context.fillRect(0, 0, canvas.width, canvas.height);
            context.drawImage(image, 0, 0, canvas.width, canvas.height);
            const blob = await new Promise((resolve) => canvas.toBlob(resolve, 'image/png'));
            if (!blob) throw new Error('no PNG');
            return new Uint8Array(await blob.arrayBuffer());
        } finally {
            URL.revokeObjectURL(url);
        }
    }

    return { textWidth, rollPage, rollPagesDone };
};
