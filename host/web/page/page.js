'use strict';
// The page around the recorder: what host/web/WebFrontEnd.cpp and WebRun.cpp call (showing
// frames, giving the browser its turn, the microphone, audio files) and the page's own handlers
// (keys at the canvas, the buttons, files chosen or dropped), which hand what they get to the
// running front end; the roll's controls are in roll.js, the microphone in microphone.js, the
// waits in turns.js, the calls into the run in runCalls.js, the on-screen keys in touchKeys.js,
// the settings in settings.js, the downloads in downloads.js. The recorder itself, options and
// keys included, is all in the C++.

window.chartrecPage = (() => {
    const canvas = document.getElementById('screen');
    const screen = canvas.getContext('2d', { alpha: false });
    const display = document.getElementById('display');
    const element = (id) => document.getElementById(id);

    let frontEnd = 0;  // the running WebFrontEnd, while a run goes
    let image = null;  // the ImageData frames are put through, at the screen's size

    // Giving the browser its turn, and waking the run early: turns.js.
    const { sleep, wakeRun } = window.chartrecTurns();

    // ---- The screen -------------------------------------------------------------------------
    // The frame, of which only the box at `left`, `top` differs from what the canvas shows: only
    // that is put on it.
    function present(rgba, width, height, left, top, boxWidth, boxHeight) {
        if (canvas.width !== width || canvas.height !== height) {
            canvas.width = width;
            canvas.height = height;
        }
        if (!image || image.width !== width || image.height !== height)
            image = screen.createImageData(width, height);
        image.data.set(rgba);
        screen.putImageData(image, 0, 0, left, top, boxWidth, boxHeight);
    }

    function toggleFullScreen() {
        if (document.fullscreenElement) {
            document.exitFullscreen();
        } else if (display.requestFullscreen) {
            display.requestFullscreen().then(() => canvas.focus()).catch(
                (e) => showNotice(`chartrec: no full screen (${e.message})`));
        }
    }

    // ---- Lines on the page ------------------------------------------------------------------
    function showLine(id, text) {
        const line = element(id);
        line.textContent = text;
        line.hidden = false;
    }
    function showError(text) {
        showLine('error', text);
        element('input-line').hidden = true;
        enableRunControls(false, false);
    }
    // A run's input said: the last run's error is past.
    function showInput(text) {
        element('error').hidden = true;
        showLine('input-line', text);
    }
    const showNotice = (text) => showLine('notice', text);
    function showEnd(text) {
        showLine('ended', text);
        element('run-again').hidden = false;
    }

    // Saving files and the screen: downloads.js.
    const { download, downloadScreenshot } = window.chartrecDownloads({ showNotice });

    // Calls into the run, and the texts it returns: runCalls.js.
    const { callRun, runText } = window.chartrecRunCalls();

    // ---- Keys and buttons -------------------------------------------------------------------
    // The numbers WebFrontEnd.cpp knows the requests by.
    const requests = { stop: 0 };

    // What only a running module can act on; Roll, what only a run or its roll can.
    const runControls = ['button[data-request="4"]', 'button[data-request="2"]',
        'button[data-request="3"]', '#mark', '#mark-text'];
    function enableRunControls(running, rollViewable) {
        for (const selector of runControls) document.querySelector(selector).disabled = !running;
        element('roll-viewer').disabled = !running && !rollViewable;
    }

    // `ended`: the front end of a run that has ended, which shows its last screen and its roll.
    function attach(running, ended) {
        frontEnd = running;
        enableRunControls(!ended, rollControls.hasRoll());
        if (!ended) {
            for (const id of ['ended', 'run-again', 'error']) element(id).hidden = true;
        }
        // A file chosen while the browser was still asking for the microphone.
        if (restartPending) request(requests.stop);
    }

    function detach() {
        frontEnd = 0;
        rollControls.showViewer(false);
    }

    // Every key for the run goes this one way, typed at the canvas or tapped on the page's keys:
    // KeyboardEvent's code and key, and its modifiers. Returns whether the run took it.
    function sendKey({ code, key, ctrl = false, alt = false, altGraph = false, repeat = false }) {
        if (!frontEnd) return false;
        const modifiers = (ctrl ? 1 : 0) | (alt ? 2 : 0) | (altGraph ? 4 : 0) | (repeat ? 8 : 0);
        const meant = callRun('chartrec_page_key', frontEnd, code, key, modifiers);
        if (meant) wakeRun();
        return Boolean(meant);
    }

    canvas.addEventListener('keydown', (event) => {
        const meant = sendKey({
            code: event.code, key: event.key, ctrl: event.ctrlKey, alt: event.altKey,
            altGraph: Boolean(event.getModifierState && event.getModifierState('AltGraph')),
            repeat: event.repeat,
        });
        // A key the run took is the run's alone: no browser shortcut acts on it.
        if (meant) event.preventDefault();
    });

    function request(number) {
        if (!frontEnd) return;
        callRun('chartrec_page_request', frontEnd, number);
        wakeRun();
    }

    for (const button of document.querySelectorAll('button[data-request]')) {
        button.addEventListener('click', () => {
            request(Number(button.dataset.request));
            canvas.focus();
        });
    }
    canvas.addEventListener('pointerdown', () => canvas.focus());

    // Mark, with the text of the field beside it; Enter in the field is Mark too.
    const markText = element('mark-text');
    function markWithText() {
        if (!frontEnd) return;
        callRun('chartrec_page_mark', frontEnd, markText.value);
        markText.value = '';
        wakeRun();
    }
    element('mark').addEventListener('click', () => {
        markWithText();
        canvas.focus();
    });
    markText.addEventListener('keydown', (event) => {
        if (event.key !== 'Enter') return;
        event.preventDefault();
        markWithText();
    });

    // The roll viewer's wheel and drags, and the roll's downloads: roll.js.
    // Many files in one download: zip.js.
    const { storedZip } = window.chartrecZip();

    const rollControls = window.chartrecRollControls({
        canvas, element, callRun, runText, download, showNotice, wakeRun, storedZip,
        frontEnd: () => frontEnd,
    });

    // The keys on the page, for fingers: touchKeys.js.
    window.chartrecTouchKeys({ element, sendKey });

    // The roll as pages, to print or to save: rollPages.js.
    const rollPages = window.chartrecRollPages({
        element, callRun, download, showNotice, roll: rollControls.currentRoll, storedZip,
    });

    // The microphone, for runs that hear it (the one chosen in the settings): microphone.js.
    const { openMicrophone, closeMicrophone } = window.chartrecMicrophone({
        showNotice,
        fault: (text) => { window.chartrecPage.microphoneFault = text; },
        chosenDevice: () => settings.chosenMicrophone(),
    });

    // ---- Audio files and the next run -------------------------------------------------------
    let nextRunWaiter = null;
    let restartPending = false;

    function restart() {
        restartPending = true;
        request(requests.stop);
        if (nextRunWaiter) {
            const go = nextRunWaiter;
            nextRunWaiter = null;
            restartPending = false;
            go();
        }
    }

    function nextRun() {
        return new Promise((resolve) => {
            if (restartPending) {
                restartPending = false;
                resolve();
            } else {
                nextRunWaiter = resolve;
            }
        });
    }

    // The run's sample log and our logs opened on the page: logs.js.
    const logs = window.chartrecLogs({
        element, callRun, runText, download, showNotice,
        setFile: (opened) => { window.chartrecPage.file = opened; },
    });

    // Our logs are read by the run itself; other files are mixed to mono and scaled as audio
    // files are: 128 + 128 x level, rounded, clamped.
    async function openFile(file) {
        try {
            const bytes = new Uint8Array(await file.arrayBuffer());
            if (logs.openedAsLog(file.name, bytes, restart)) return;
            const decoder = new OfflineAudioContext(1, 1, 48000);
            const decoded = await decoder.decodeAudioData(bytes.buffer);
            const channels = [];
            for (let c = 0; c < decoded.numberOfChannels; ++c)
                channels.push(decoded.getChannelData(c));
            const levels = new Uint8Array(decoded.length);
            for (let i = 0; i < levels.length; ++i) {
                let sum = 0;
                for (const channel of channels) sum += channel[i];
                const value = Math.round(128 + 128 * sum / channels.length);
                levels[i] = Number.isNaN(value) ? 128 : value < 0 ? 0 : value > 255 ? 255 : value;
            }
            window.chartrecPage.file = { name: file.name, levels, rate: decoded.sampleRate };
            restart();
        } catch (e) {
            showNotice(`chartrec: cannot open audio file '${file.name}': ` +
                `the browser cannot decode it (${e.message || e.name})`);
        }
    }

    // The settings panel: it writes the address and starts the run that address asks for.
    const settings = window.chartrecSettings({
        element, openFile, restart,
        forgetFile: () => { window.chartrecPage.file = null; },
    });

    element('audio-file').addEventListener('change', (event) => {
        const file = event.target.files[0];
        event.target.value = '';
        if (file) openFile(file);
    });
    element('run-again').addEventListener('click', () => {
        restart();
        canvas.focus();
    });
    document.addEventListener('dragover', (event) => {
        event.preventDefault();
        document.body.classList.add('dropping');
    });
    document.addEventListener('dragleave', () => document.body.classList.remove('dropping'));
    document.addEventListener('drop', (event) => {
        event.preventDefault();
        document.body.classList.remove('dropping');
        const file = event.dataTransfer.files[0];
        if (file) openFile(file);
    });

    // The texts the run asks for by name.
    function text(which) {
        const page = window.chartrecPage;
        if (which === 'query') return location.search;
        if (which === 'microphoneFault') return page.microphoneFault;
        if (which === 'fileName') return page.file ? page.file.name : '';
        return '';
    }

    canvas.focus();
    return {
        text,
        attach, detach, present, setTitle: (title) => { document.title = title; },
        toggleFullScreen, downloadScreenshot, sleep, showError, showInput, showNotice, showEnd,
        ...rollControls, ...rollPages, ...logs,
        openMicrophone, closeMicrophone, nextRun, microphoneFault: '', file: null,
        stopping: () => restartPending,
    };
})();

// What the emscripten runtime reads before it starts.
var Module = {
    print: (text) => console.log(text),
    printErr: (text) => console.warn(text),
    onAbort: (what) => {
        window.chartrecPage.detach();
        window.chartrecPage.detachRoll();
        window.chartrecPage.showError(`chartrec: the page stopped (${what})`);
    },
};
