'use strict';
// A zip of files as they are: what the page saves many files in at once (the roll's parts, its
// pages). Stored, not compressed: the PNGs in it are compressed already.

window.chartrecZip = () => {
    const crcTable = Array.from({ length: 256 }, (_, n) => {
        let c = n;
        for (let k = 0; k < 8; ++k) c = c & 1 ? 0xEDB88320 ^ (c >>> 1) : c >>> 1;
        return c >>> 0;
    });
    function crc32(bytes) {
        let crc = 0xFFFFFFFF;
        for (const byte of bytes) crc = crcTable[(crc ^ byte) & 0xFF] ^ (crc >>> 8);
        return (crc ^ 0xFFFFFFFF) >>> 0;
    }

    // A zip of the files as they are (stored, not compressed: the PNGs are compressed already),
    // each with its CRC, then the central directory.
    function storedZip(files) {
        const parts = [], directory = [];
        let offset = 0;
        const header = (size) => new DataView(new ArrayBuffer(size));
        for (const file of files) {
            const name = new TextEncoder().encode(file.name);
            const crc = crc32(file.bytes);
            const local = header(30);
            local.setUint32(0, 0x04034b50, true);
            local.setUint16(4, 20, true); // version needed: 2.0
            local.setUint32(14, crc, true);
            local.setUint32(18, file.bytes.length, true);
            local.setUint32(22, file.bytes.length, true);
            local.setUint16(26, name.length, true);
            parts.push(local, name, file.bytes);
            const central = header(46);
            central.setUint32(0, 0x02014b50, true);
            central.setUint16(4, 20, true);
            central.setUint16(6, 20, true);
            central.setUint32(16, crc, true);
            central.setUint32(20, file.bytes.length, true);
            central.setUint32(24, file.bytes.length, true);
            central.setUint16(28, name.length, true);
            central.setUint32(42, offset, true);
            directory.push(central, name);
            offset += 30 + name.length + file.bytes.length;
        }
        const size = directory.reduce((sum, part) => sum + part.byteLength, 0);
        const end = header(22);
        end.setUint32(0, 0x06054b50, true);
        end.setUint16(8, files.length, true);
        end.setUint16(10, files.length, true);
        end.setUint32(12, size, true);
        end.setUint32(16, offset, true);
        return new Blob([...parts, ...directory, end]);
    }

    return { storedZip };
};
