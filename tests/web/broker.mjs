// A mosquitto of a test's own on loopback, for the page's station tests: a plain listener for
// varn to publish to, and a WebSocket listener beside it for the page (Debian's mosquitto serves
// WebSockets only beside a plain listener, and binds them to every address whatever it is told).
import { execFileSync, spawn } from 'node:child_process';
import fs from 'node:fs';
import net from 'node:net';
import os from 'node:os';
import path from 'node:path';

import { wait } from './browser.mjs';

// Why there is no broker to test with, or null.
export function brokerMissing() {
    try {
        execFileSync('sh', ['-c', 'command -v mosquitto'], { stdio: 'ignore' });
        return null;
    } catch {
        return 'no mosquitto on the PATH (scripts/setup.sh test)';
    }
}

function freePort() {
    return new Promise((resolve, reject) => {
        const probe = net.createServer();
        probe.on('error', reject);
        probe.listen(0, '127.0.0.1', () => {
            const { port } = probe.address();
            probe.close(() => resolve(port));
        });
    });
}

function answers(port) {
    return new Promise((resolve) => {
        const socket = net.connect(port, '127.0.0.1');
        socket.on('connect', () => {
            socket.destroy();
            resolve(true);
        });
        socket.on('error', () => resolve(false));
    });
}

// Started in `folder`, its log there; stop() and start() again keep its ports. With `login`
// ([user, password]) it takes only that user.
export async function startBroker(folder, { login } = {}) {
    const plain = await freePort(), webSocket = await freePort();
    const config = path.join(folder, 'mosquitto.conf'), log = path.join(folder, 'mosquitto.log');
    const passwords = path.join(folder, 'passwords');
    if (login) execFileSync('mosquitto_passwd', ['-b', '-c', passwords, ...login]);
    fs.writeFileSync(config, `listener ${plain} 127.0.0.1\nlistener ${webSocket}\n` +
        `protocol websockets\n${login ? `allow_anonymous false\npassword_file ${passwords}`
            : 'allow_anonymous true'}\n` +
        `log_dest file ${log}\nlog_type all\nuser ${os.userInfo().username}\n`);
    let child = null;
    const broker = {
        plainUrl: (topic) => `mqtt://127.0.0.1:${plain}/${topic}`,
        webSocketUrl: (topic) => `mqtt+ws://127.0.0.1:${webSocket}/${topic}`,
        // Whether a client has subscribed to `topic` since the broker last started.
        subscribed: (topic) => fs.existsSync(log) &&
            fs.readFileSync(log, 'utf8').includes(`\t${topic} (QoS 1)`),
        async start() {
            if (fs.existsSync(log)) fs.rmSync(log);
            child = spawn('mosquitto', ['-c', config], { stdio: 'ignore' });
            for (const until = Date.now() + 10000; Date.now() < until; await wait(50))
                if (await answers(plain) && await answers(webSocket)) return;
            throw new Error('mosquitto did not start');
        },
        async stop() {
            if (!child) return;
            if (child.exitCode !== null || child.signalCode !== null) {
                child = null;
                return;
            }
            const ended = new Promise((resolve) => child.once('exit', resolve));
            child.kill('SIGTERM');
            await ended;
            child = null;
        },
    };
    await broker.start();
    return broker;
}

// Waits until `holds()` is true, or fails saying what was waited for.
export async function waitUntil(holds, what, milliseconds = 10000) {
    for (const until = Date.now() + milliseconds; Date.now() < until; await wait(100))
        if (await holds()) return;
    throw new Error(`timed out waiting for ${what}`);
}
