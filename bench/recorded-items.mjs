// Recorded video: files played, sought and converted beside ffmpeg, and downloads beside ffmpeg on the same replay.
import { execFileSync } from 'node:child_process';
import { existsSync, mkdirSync, renameSync, readFileSync, rmSync, statSync } from 'node:fs';
import { homedir } from 'node:os';
import { join } from 'node:path';

import { start } from '../tests/browser/processes.mjs';
import { fixed, median, table } from './figures.mjs';
import { Program } from './process.mjs';
import { cpuBetween, cpuOf } from './procfs.mjs';
import { ReplayPeer } from './replayPeer.mjs';

const FPS = 25;
const SECONDS = 120; // of each clip
const GROUP = 2 * FPS;
const WINDOWS = 4;
const LARGE = 500e6; // bytes of the file that is converted
const RECORDED = 1200; // seconds; half of them lie on the first day
const DAY = '2025-03-29';
const HOUR = 10; // when it begins

const pause = (ms) => new Promise((resolve) => setTimeout(resolve, ms));

/** A clip in the cache, made by ffmpeg when it is not there. */
function clip(name, ...args) {
    const folder = join(process.env.XDG_CACHE_HOME ?? join(homedir(), '.cache'), 'lumo', 'bench');
    const path = join(folder, name);
    if (!existsSync(path)) {
        mkdirSync(folder, { recursive: true });
        const part = join(folder, `part-${name}`);
        execFileSync('ffmpeg', ['-v', 'error', '-nostdin', '-y', ...args, part], { stdio: ['ignore', 'ignore', 'inherit'] });
        renameSync(part, path);
    }
    return path;
}

const scene720p = () => clip(`720p25-${SECONDS}s.mp4`, '-f', 'lavfi', '-i', `testsrc2=s=1280x720:r=${FPS}:d=${SECONDS},noise=alls=6:allf=t`,
    '-c:v', 'libx264', '-preset', 'veryfast', '-b:v', '4M', '-bf', '0', '-g', String(GROUP), '-pix_fmt', 'yuv420p');

/** The short clip again and again until the file is large: copying does not look at the pictures. */
function large(codec) {
    const encoder = { h264: ['libx264', '-preset', 'ultrafast'], h265: ['libx265', '-preset', 'ultrafast', '-x265-params', `log-level=error:bframes=0:keyint=${GROUP}`] }[codec];
    const part = clip(`large-${codec}-part.mp4`, '-f', 'lavfi', '-i', `testsrc2=s=1920x1080:r=${FPS}:d=10,noise=alls=60:allf=t`,
        '-c:v', ...encoder, '-b:v', '40M', '-bf', '0', '-g', String(GROUP), '-pix_fmt', 'yuv420p');
    const times = Math.ceil(LARGE / statSync(part).size);
    return clip(`large-${codec}.mp4`, '-stream_loop', String(times), '-i', part, '-c', 'copy');
}

const driver = (theatre, ...args) => start(join(theatre.bin, 'file_driver'), args.map(String), { env: theatre.env });

/** CPU of these processes as a share of one processor, once they have settled; then they are ended. */
async function share(handles, seconds) {
    try {
        await pause(1500);
        const pids = handles.map((h) => h.child.pid);
        const [before, begun] = [cpuOf(pids), performance.now()];
        await pause(seconds * 1000);
        return cpuBetween(before, cpuOf(pids)) / ((performance.now() - begun) / 1000);
    } finally {
        await Promise.all(handles.map((h) => h.stop()));
    }
}

/** Seconds that a command takes to its end. */
async function timed(program, args, env) {
    const begun = performance.now();
    const handle = start(program, args, { env });
    const { code } = await handle.ended;
    if (code !== 0) throw new Error(`${program} ended with ${code}: ${handle.output().slice(-500)}`);
    return (performance.now() - begun) / 1000;
}

async function answerOf(theatre, ...args) {
    const handle = driver(theatre, ...args);
    const line = await handle.line(600000);
    await handle.ended;
    return JSON.parse(line);
}

const decode = (path, ...more) => ['-hide_banner', '-v', 'error', '-nostdin', ...more, '-threads', '1', '-i', path, '-an', '-f', 'null', '-'];

export async function play4({ theatre, options, results }) {
    const path = scene720p();
    const ours = [];
    const pure = [];
    const rates = [];
    for (let round = 0; round < options.runs; ++round) {
        const watched = driver(theatre, 'play', path, WINDOWS, 480, 270, options.seconds + 3);
        const line = watched.line(60000);
        await pause(1500);
        const [before, begun] = [cpuOf([watched.child.pid]), performance.now()];
        await pause(options.seconds * 1000);
        ours.push(cpuBetween(before, cpuOf([watched.child.pid])) / ((performance.now() - begun) / 1000));
        rates.push(JSON.parse(await line).pictures);
        await watched.ended;
        pure.push(await share(Array.from({ length: WINDOWS }, () => start('ffmpeg', decode(path, '-re'))), options.seconds));
    }
    results.add('play4', { ours, pure, rates });
    console.log(`\nplay4: ${WINDOWS} windows of 720p from a file ${fixed(100 * median(ours), 1)} % of a core, pure decode ${fixed(100 * median(pure), 1)} %; the slowest window showed ${fixed(Math.min(...rates), 1)} pictures a second`);
    results.goal('play4', 'CPU against decode', Math.min(...rates) >= 24.5 ? median(ours) / median(pure) : NaN, 1.25);
}

export async function fast16({ theatre, options, results }) {
    const path = scene720p();
    const ours = [];
    const pure = [];
    for (let round = 0; round < options.runs; ++round) {
        const { seconds, from } = await answerOf(theatre, 'fast', path, 480, 270);
        ours.push(((1 - from) * SECONDS) / seconds);
        pure.push(SECONDS / (await timed('ffmpeg', decode(path))));
    }
    results.add('fast16', { ours, pure });
    console.log(`\nfast16: ${fixed(median(ours), 1)} times the pictures' own clock; pure decode with one thread ${fixed(median(pure), 1)} times`);
    results.goal('fast16', '16 times speed, times the clock', median(ours), Math.min(16, median(pure)), { atLeast: true });
}

export async function seekfile({ theatre, results }) {
    const path = scene720p();
    const found = await answerOf(theatre, 'seek', path, 40);
    // Pictures from the key frame on, of any place as likely as any other.
    const perPicture = (await timed('ffmpeg', decode(path))) / (SECONDS * FPS);
    const pureMs = 1000 * perPicture * ((GROUP + 1) / 2);
    results.add('seekfile', { ...found, pureMs });
    console.log(`\nseekfile: median ${fixed(found.median, 1)} ms, worst ${fixed(found.worst, 1)}; pure decode from the key frame ${fixed(pureMs, 1)} ms on average`);
    results.goal('seekfile', 'median from the call to the picture', found.median, 1.5 * pureMs + 50, { unit: ' ms' });
}

export async function convert({ theatre, options, results }) {
    const rows = [];
    for (const codec of ['h264', 'h265']) {
        const source = large(codec);
        readFileSync(source); // both read it from memory
        const target = join(theatre.dir, `${codec}.avi`);
        const ours = [];
        const pure = [];
        for (let round = 0; round < options.runs; ++round) {
            ours.push((await answerOf(theatre, 'convert', source, target)).seconds);
            rmSync(target);
            pure.push(await timed('ffmpeg', ['-v', 'error', '-nostdin', '-y', '-i', source, '-c', 'copy', target]));
            rmSync(target);
        }
        rows.push([codec, fixed(statSync(source).size / 1e6, 0), fixed(median(ours)), fixed(median(pure))]);
        results.add(`convert ${codec}`, { bytes: statSync(source).size, ours, pure });
        results.goal(`convert ${codec}`, 'time against ffmpeg -c copy', median(ours) / median(pure), 1.1);
    }
    console.log(`\nconvert\n${table(['codec', 'MB', 'seconds', 'ffmpeg'], rows)}`);
}

const compact = (time) => `${time.replace(/[-:]/g, '').replace(' ', 'T')}Z`;

/** One channel of recordings, its clock in UTC: times of the list, of the program and of replay addresses are alike. */
function recorded(theatre) {
    const args = ['--codec', 'h264', '--main', '320x180', '--sub', '160x90', '--channels', '1', '--recorded', String(RECORDED)];
    return theatre.recorder(args, { TZ: 'UTC' });
}

const timeOf = (seconds) => `${DAY} ${new Date((HOUR * 3600 + seconds) * 1000).toISOString().slice(11, 19)}`;

async function seekOnce(theatre, program, cell, second) {
    const begun = performance.now();
    await program.ask({ MainType: 5, SubType: 40, Channel: 0, Cmd: 4, Param: second * 2 });
    for (;;) {
        const { ok, frame } = await theatre.read(cell);
        const took = performance.now() - begun;
        if (ok && frame >= second * FPS && frame < (second + 1) * FPS) return took;
        if (took > 20000) throw new Error(`no picture of second ${second}, but frame ${frame}`);
    }
}

export async function seekdevice({ theatre, results }) {
    const recorder = await recorded(theatre);
    const peer = new ReplayPeer(recorder.replayPort, 0, ['admin', 'lumo']);
    let program;
    try {
        await peer.open();
        program = await Program.open({ ...theatre, env: { ...theatre.env, TZ: 'UTC' } });
        await program.login(recorder);
        await program.must({ MainType: 2, SubType: 1 });
        const cells = await program.showGrid(1, [480, 270]); // by time with one file: one window
        await program.must({ MainType: 5, SubType: 36, Mode: 2 });
        await program.must({
            MainType: 5, SubType: 34, Mode: 2, SelectWnd: 0, Stream: 0, Channel: 0,
            FileInfo: [{ Channel: 0, BeginTime: timeOf(0), EndTime: timeOf(500), Wnd: 0, FileType: 0 }],
        });
        await pause(3000);
        const ours = [];
        const own = [];
        for (let i = 0; i < 20; ++i) {
            const second = 1 + ((i * 173) % 449); // here and there, twice its value in thousandths of the range; 0 is refused
            ours.push(await seekOnce(theatre, program, cells[0], second));
            own.push(await peer.seek(compact(timeOf(second))));
        }
        results.add('seekdevice', { ours, own });
        console.log(`\nseekdevice: median ${fixed(median(ours), 1)} ms, worst ${fixed(Math.max(...ours), 1)}; the recorder itself ${fixed(median(own), 1)} ms`);
        // With a key frame every other second, half of the figures hold the decoding of the 25 pictures before the asked one.
        results.goal('seekdevice', 'median from the command to the picture', median(ours), 50 + median(own), { unit: ' ms' });
    } finally {
        peer.close();
        await program?.close();
        await recorder.stop();
    }
}

/** The files of the first day, downloaded by the program; seconds until it says that all are there. */
async function downloadOnce(program, files, folder) {
    await program.must({ MainType: 18, SubType: 50, RecPath: folder, CapPath: folder, DownPath: folder, RecordType: 0 });
    const done = program.event((m) => m.MainEvent === 1 && m.SubEvent === 5, 120000);
    const begun = performance.now();
    await program.must({
        MainType: 5, SubType: 39, Stream: 0, Channel: 0, FileType: 0, Event: '',
        FileInfo: files.map((f) => ({ FileName: f.name, BeginTime: f.begin, EndTime: f.end, FileLength: `0x${f.length.toString(16).padStart(8, '0')}` })),
    });
    await done;
    return (performance.now() - begun) / 1000;
}

export async function download({ theatre, options, results }) {
    const recorder = await recorded(theatre);
    const ours = [];
    const pure = [];
    let program;
    try {
        const { files } = await recorder.call(`/api/recordings?channel=0&date=${DAY}`);
        const bytes = files.reduce((sum, f) => sum + f.length, 0);
        program = await Program.open(theatre);
        await program.login(recorder);
        await program.showGrid(1, [480, 270]);
        for (let round = 0; round < options.runs; ++round) {
            const folder = join(theatre.dir, `download-${round}`);
            ours.push(await downloadOnce(program, files, folder));
            rmSync(folder, { recursive: true });
            let seconds = 0;
            for (const f of files) {
                const target = join(theatre.dir, 'copy.mkv');
                seconds += await timed('ffmpeg', ['-v', 'error', '-nostdin', '-y', '-rtsp_transport', 'tcp', '-i',
                    `rtsp://admin:lumo@127.0.0.1:${recorder.replayPort}/replay/0?ratecontrol=no&begin=${compact(f.begin)}&end=${compact(f.end)}`, '-c', 'copy', target]);
                rmSync(target);
            }
            pure.push(seconds);
        }
        results.add('download', { bytes, files: files.length, ours, pure });
        console.log(`\ndownload: ${fixed(bytes / 1e6, 0)} MB in ${files.length} files: ${fixed(median(ours))} s, ffmpeg ${fixed(median(pure))} s`);
        results.goal('download', 'rate against ffmpeg -c copy', median(pure) / median(ours), 0.8, { atLeast: true });
    } finally {
        await program?.close();
        await recorder.stop();
    }
}
