// Where contenders are measured: an X server of its own, the screen reader, and recorders.
import { join } from 'node:path';

import { start, until } from '../tests/browser/processes.mjs';
import { cpuBetween, cpuOf, load, machineBusy } from './procfs.mjs';

const SCREEN = [2048, 1280];

export class Recorder {
    /** Makes the clips that are not in the recorder's cache yet, then resolves when it serves. */
    static async open(bin, args, env = {}) {
        const recorder = new Recorder();
        const program = join(bin, 'lumo-recorder');
        await start(program, [...args, '--prepare'], { env }).line(1200000);
        recorder.handle = start(program, ['--http-port', '0', '--rtsp-port', '0', '--no-discovery', ...args], { env });
        const { http, rtsp, replay, channels } = JSON.parse(await recorder.handle.line());
        Object.assign(recorder, { httpPort: http, rtspPort: rtsp, replayPort: replay, channels });
        return recorder;
    }

    get pid() {
        return this.handle.child.pid;
    }

    url(channel, stream = 0) {
        return `rtsp://admin:lumo@127.0.0.1:${this.rtspPort}/live/${channel}/${stream}`;
    }

    async call(path) {
        const response = await fetch(`http://127.0.0.1:${this.httpPort}${path}`);
        if (!response.ok) throw new Error(`${path}: ${response.status}`);
        return response.json();
    }

    /** When this frame last left, in microseconds since 1970; nothing if it never did. */
    async leftUs(channel, stream, frame) {
        const response = await fetch(`http://127.0.0.1:${this.httpPort}/api/frame?channel=${channel}&stream=${stream}&frame=${frame}`);
        return response.ok ? (await response.json()).leftUs : undefined;
    }

    stop() {
        return this.handle.stop();
    }
}

export class Theatre {
    static async open({ bin, dir }) {
        const theatre = new Theatre();
        theatre.bin = bin;
        theatre.dir = dir;
        theatre.screen = SCREEN;
        theatre.server = start('Xvfb', ['-displayfd', '1', '-screen', '0', `${SCREEN.join('x')}x24`, '-nolisten', 'tcp', '-noreset']);
        theatre.env = { DISPLAY: `:${await theatre.server.line()}` };
        theatre.reader = start(join(bin, 'lumo-screenread'), [], { env: theatre.env });
        return theatre;
    }

    recorder(args, env) {
        return Recorder.open(this.bin, args, env);
    }

    async look(line, ms = 60000) {
        this.reader.child.stdin.write(line + '\n');
        return JSON.parse(await this.reader.line(ms));
    }

    read({ x, y, w, h }) {
        return this.look(`read ${x} ${y} ${w} ${h}`);
    }

    async watch(seconds, cells, option = '') {
        const answer = await this.look([`watch ${seconds} ${cells.length} 125 ${option}`, ...cells.map((c) => `${c.x} ${c.y} ${c.w} ${c.h}`)].join('\n'), (seconds + 60) * 1000);
        if (!answer.ok) throw new Error(`watch: ${answer.error}`);
        return answer;
    }

    /** Waits until every cell shows a channel of its own. */
    async untilShown(cells, ms = 60000) {
        await until(async () => {
            const seen = [];
            for (const cell of cells) seen.push(await this.read(cell));
            return seen.every((s) => s.ok) && new Set(seen.map((s) => s.channel)).size === cells.length;
        }, `${cells.length} channels on the screen`, ms);
    }

    /**
     * Runs `work` and tells how much CPU, as a share of one processor, went into the processes of `pids`, the X server,
     * the recorder, our own watching, and whatever else ran on the machine.
     */
    async measure(pids, recorder, work) {
        const groups = { cpu: pids, xserver: [this.server.child.pid], recorder: [recorder.pid], reader: [this.reader.child.pid] };
        const all = () => Object.fromEntries(Object.entries(groups).map(([name, roots]) => [name, cpuOf(roots)]));
        const own = process.cpuUsage();
        const before = all();
        const [busy, begun] = [machineBusy(), performance.now()];
        const result = await work();
        const seconds = (performance.now() - begun) / 1000;
        const busyAfter = machineBusy();
        const after = all();
        const { user, system } = process.cpuUsage(own);
        const shares = {};
        let known = (user + system) / 1e6;
        for (const name of Object.keys(groups)) {
            const spent = cpuBetween(before[name], after[name]);
            shares[name] = spent / seconds;
            known += spent;
        }
        return { ...shares, others: Math.max(0, (busyAfter - busy - known) / seconds), seconds, load: load(), result };
    }

    async close() {
        await this.reader.stop();
        await this.server.stop();
    }
}
