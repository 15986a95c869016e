'use strict';
// The page's sample logs: the run's own, saved with the Save log buttons (host/web/WebLog.cpp
// keeps it as varn's --record writes it, and makes the CSV from the WAV), and our logs opened on
// the page, which the C++ reads itself (host/web/WebRun.cpp) instead of the browser's audio
// decoder, so that they replay sample by sample as varn replays them. page.js makes them with
// what it shares of the page.

window.chartrecLogs = ({ element, callRun, runText, download, showNotice, setFile }) => {
    let log = 0; // the WebLog of the run going or just ended, while there is one

    function attachLog(kept) {
        log = kept;
        element('log-csv').disabled = false;
        element('log-wav').disabled = false;
    }

    function detachLog() {
        log = 0;
        element('log-csv').disabled = true;
        element('log-wav').disabled = true;
    }

    element('log-csv').addEventListener('click', () => {
        if (log) callRun('chartrec_page_log_save', log, 1);
    });
    element('log-wav').addEventListener('click', () => {
        if (log) callRun('chartrec_page_log_save', log, 0);
    });

    function downloadLog(bytes, name, type, label) {
        download(new Blob([bytes], { type }), name);
        showNotice(`chartrec: sample log of ${label} as ${name}`);
    }

    // Whether a file's bytes are one of our logs: null when they are not (the browser decodes
    // them), '' when they are, else what is wrong with them.
    function logFault(bytes) {
        const at = Module._malloc(Math.max(1, bytes.length));
        try {
            Module.HEAPU8.set(bytes, at);
            const fault = callRun('chartrec_page_log_fault', at, bytes.length);
            if (!fault) return null;
            const text = runText(fault);
            Module._free(fault);
            return text;
        } finally {
            Module._free(at);
        }
    }

    // A file opened on the page: true when it is one of our logs, kept for the next run (which
    // `restart` starts) or its fault said; false for the browser to decode.
    function openedAsLog(name, bytes, restart) {
        const fault = logFault(bytes);
        if (fault === null) return false;
        if (fault) {
            showNotice(`chartrec: cannot open sample log '${name}': ${fault}`);
        } else {
            setFile({ name, log: bytes });
            restart();
        }
        return true;
    }

    // What the run calls (through chartrecPage), and the opening of files.
    return { attachLog, detachLog, downloadLog, openedAsLog };
};
