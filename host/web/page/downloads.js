'use strict';
// What the page hands the browser to save: files named by the moment they are saved, and the
// screen as a PNG.

window.chartrecDownloads = ({ showNotice }) => {
    function dated(prefix, extension) {
        const now = new Date();
        const two = (n) => String(n).padStart(2, '0');
        return `${prefix}-${now.getFullYear()}${two(now.getMonth() + 1)}${two(now.getDate())}-` +
            `${two(now.getHours())}${two(now.getMinutes())}${two(now.getSeconds())}${extension}`;
    }

    function download(blob, name) {
        const link = document.createElement('a');
        link.href = URL.createObjectURL(blob);
        link.download = name;
        document.body.appendChild(link);
        link.click();
        link.remove();
        setTimeout(() => URL.revokeObjectURL(link.href), 60000);
    }

    function downloadScreenshot(rgba, width, height) {
        const shot = document.createElement('canvas');
        shot.width = width;
        shot.height = height;
        const context = shot.getContext('2d');
        const data = context.createImageData(width, height);
        data.data.set(rgba);
        context.putImageData(data, 0, 0);
        const name = dated('chartrec', '.png');
        shot.toBlob((blob) => {
            if (blob) {
                download(blob, name);
                showNotice(`chartrec: screenshot ${name}`);
            } else {
                showNotice('chartrec: the browser could not make the screenshot');
            }
        }, 'image/png');
    }

    return { download, downloadScreenshot };
};
