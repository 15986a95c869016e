'use strict';
// The page's roll controls: the wheel and drags over the canvas while it shows the roll viewer
// (host/web/WebFrontEnd.cpp says when), and the roll's downloads (host/web/WebRoll.cpp says what
// the roll holds and cuts it into parts; here the chosen part becomes a PNG, as a screenshot
// does). page.js makes them with what it shares of the page.

window.chartrecRollControls = ({
    canvas, element, callRun, runText, download, showNotice, wakeRun, frontEnd, storedZip,
}) => {
    let roll = 0;            // the WebRoll of the run going or just ended, while there is one
    let viewerShown = false; // the canvas shows the roll viewer

    // ---- The roll viewer's wheel and drags ----------------------------------------------------
    // Over the viewer the wheel and dragging move the paper; over the screen they mean nothing
    // and the page scrolls as pages do.
    function showViewer(shown) {
        viewerShown = shown;
        canvas.classList.toggle('viewer', shown);
        if (!shown) endDrag();
        element('roll-viewer').setAttribute('aria-pressed', String(shown));
    }

    canvas.addEventListener('wheel', (event) => {
        if (!frontEnd() || !viewerShown) return;
        event.preventDefault();
        callRun('chartrec_page_wheel', frontEnd(), event.deltaY, event.deltaMode);
        wakeRun();
    }, { passive: false });

    let dragFrom = null; // the pointer's last x while the paper is dragged
    function endDrag() {
        if (dragFrom === null) return;
        dragFrom = null;
        canvas.classList.remove('dragging');
        if (frontEnd()) callRun('chartrec_page_drag', frontEnd(), 0, -1);
    }
    canvas.addEventListener('pointerdown', (event) => {
        if (!frontEnd() || !viewerShown || event.button !== 0) return;
        dragFrom = event.clientX;
        canvas.setPointerCapture(event.pointerId);
        canvas.classList.add('dragging');
    });
    canvas.addEventListener('pointermove', (event) => {
        if (dragFrom === null || !frontEnd()) return;
        const moved = event.clientX - dragFrom;
        dragFrom = event.clientX;
        callRun('chartrec_page_drag', frontEnd(), moved, canvas.getBoundingClientRect().width);
        wakeRun();
    });
    canvas.addEventListener('pointerup', endDrag);
    canvas.addEventListener('pointercancel', endDrag);

    // ---- The roll's downloads -----------------------------------------------------------------
    // The C++ says what the roll holds and cuts it into parts a canvas can hold; the page lists
    // them and makes the PNG of the one chosen, as it makes screenshots.
    let chosenPart = 0; // the part to download; 0: the newest, however the roll grows

    function attachRoll(kept) {
        roll = kept;
        chosenPart = 0;
        // Not from inside the C++ that attaches it: once it has returned.
        setTimeout(() => {
            if (roll) refreshRoll();
        }, 0);
    }

    function detachRoll() {
        roll = 0;
        refreshRoll();
    }

    function refreshRoll() {
        const chooser = element('roll-part');
        const lines = roll ? runText(callRun('chartrec_page_roll_describe', roll)).split('\n')
            : [''];
        element('roll-line').textContent = lines[0];
        const parts = lines.slice(1).map((line) => {
            const space = line.indexOf(' ');
            return { number: Number(line.slice(0, space)), label: line.slice(space + 1) };
        });
        const listed = Array.from(chooser.options, (option) => Number(option.value));
        if (listed.join() !== parts.map((part) => part.number).join()) {
            chooser.replaceChildren(...parts.map((part) => new Option(part.label, part.number)));
        } else {
            parts.forEach((part, i) => {
                if (chooser.options[i].text !== part.label) chooser.options[i].text = part.label;
            });
        }
        if (!parts.some((part) => part.number === chosenPart)) chosenPart = 0;
        if (parts.length) chooser.value = String(chosenPart || parts[parts.length - 1].number);
        chooser.disabled = parts.length < 2;
        element('roll-download').disabled = parts.length === 0;
        element('roll-parts').disabled = parts.length < 2;
        element('roll-print').disabled = parts.length === 0;
        element('roll-pages').disabled = parts.length === 0;
    }
    setInterval(() => {
        if (roll) refreshRoll();
    }, 1000);

    element('roll-part').addEventListener('change', (event) => {
        const chooser = event.target;
        // The last part listed is the newest: chosen, it stays the newest as the roll grows.
        chosenPart = chooser.selectedIndex === chooser.options.length - 1 ? 0
            : Number(chooser.value);
    });
    element('roll-download').addEventListener('click', () => {
        if (!roll) return;
        refreshRoll();
        callRun('chartrec_page_roll_download', roll, chosenPart);
    });

    // Every part at once, in one zip: each part's strip as it is downloaded alone.
    let collected = null; // while the parts are collected: their PNGs to come, with their names
    element('roll-parts').addEventListener('click', async () => {
        if (!roll) return;
        refreshRoll();
        collected = [];
        for (const option of element('roll-part').options)
            callRun('chartrec_page_roll_download', roll, Number(option.value));
        const parts = collected;
        collected = null;
        try {
            const files = await Promise.all(parts.map(async ({ name, png }) =>
                ({ name, bytes: new Uint8Array(await (await png).arrayBuffer()) })));
            if (!files.length) return;
            const name = files[0].name.replace(/-\d+\.png$/, '-parts.zip');
            download(new Blob([storedZip(files)], { type: 'application/zip' }), name);
            showNotice(`chartrec: roll in ${files.length} part${files.length > 1 ? 's' : ''} ` +
                `as ${name}`);
        } catch (e) {
            showNotice(`chartrec: the browser could not make the PNG of the roll (${e.message})`);
        }
    });

    // The strip as the C++ hands it over: 73 rows of ink bits, the leftmost column in the top bit
    // of each row's first byte; ink black, paper white.
    function downloadRoll(bits, width, height, stride, name, label) {
        const png = stripPng(bits, width, height, stride);
        if (collected) {
            collected.push({ name, png });
            return;
        }
        png.then((blob) => {
            download(blob, name);
            showNotice(`chartrec: roll ${label} as ${name}`);
        }, () => showNotice(`chartrec: the browser could not make the PNG of roll ${label}`));
    }

    function stripPng(bits, width, height, stride) {
        const strip = document.createElement('canvas');
        strip.width = width;
        strip.height = height;
        const context = strip.getContext('2d');
        const data = context.createImageData(width, height);
        const pixels = new Uint32Array(data.data.buffer);
        const ink = new Uint8Array([0, 0, 0, 255]), paper = new Uint8Array([255, 255, 255, 255]);
        const inkWord = new Uint32Array(ink.buffer)[0], paperWord = new Uint32Array(paper.buffer)[0];
        for (let y = 0; y < height; ++y) {
            for (let x = 0; x < width; ++x) {
                const set = (bits[y * stride + (x >> 3)] >> (7 - (x & 7))) & 1;
                pixels[y * width + x] = set ? inkWord : paperWord;
            }
        }
        context.putImageData(data, 0, 0);
        return new Promise((resolve, reject) => strip.toBlob(
            (blob) => (blob ? resolve(blob) : reject(new Error('no PNG'))), 'image/png'));
    }

    return {
        showViewer, attachRoll, detachRoll, downloadRoll, hasRoll: () => roll !== 0,
        currentRoll: () => roll,
    };
};
