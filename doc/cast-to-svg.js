#!/usr/bin/env node
// Turns an asciinema recording of rumo from its start over two passes into
// an animated SVG of the second pass that loops seamlessly. The first pass
// is not the picture: it begins on a road with no ripples yet.
//
// The writes are put on the tick grid, counted from the first that shows the
// clock line's date; the screen is replayed by the npm package load-asciicast
// (found through NODE_PATH), cut to the scene's 80 × 11 cells from the clock
// line on, and a frame that repeats the one before it is dropped.
//
//   node cast-to-svg.js CAST SVG CLOCK_LINE TICKS_PER_SECOND PASS_TICKS
'use strict';
const fs = require('fs');
const {load} = require('load-asciicast');

const kSceneColumns = 80;
const kSceneRows = 11;
// The row of the roadside strips, counted from 0: the one row that does not
// stand as it did when a pass began, since a pass moves the strips on by 84
// or 85 of their 142 steps.
const kStripRow = 7;

// Geometry in SVG units: a cell of 6 × 13 for text 10 high, as in a terminal
// whose characters are 0.6 of their height wide.
const kCellWidth = 6;
const kLineHeight = 13;
const kFontSize = 10;
const kBaseline = 10;
const kPadding = 6;
const kPixelWidth = 800;
// The first families that exist draw the Latin letters and the box-drawing
// characters narrow; the Japanese ones after them cover the half-width
// katakana and the full-width forms, on Linux, Windows and macOS.
const kFontFamily =
  "'DejaVu Sans Mono',Menlo,Consolas,'Liberation Mono','Noto Sans Mono CJK JP','Noto Sans CJK JP'," +
  "'Source Han Code JP','MS Gothic','Hiragino Sans','Hiragino Kaku Gothic ProN','Osaka-Mono',monospace";
const kBackground = '#282d35';
const kForeground = '#b9c0cb';

// The replaying terminal gives every character one cell. A mark put behind
// each wide character takes its second cell, as in the recorded terminal.
const kSecondHalf = '\u{e000}';
// The East Asian wide and full-width ranges, as terminals count them.
const kWideRanges = [
  [0x1100, 0x115f], [0x2e80, 0x303e], [0x3041, 0x33ff], [0x3400, 0x4dbf], [0x4e00, 0x9fff],
  [0xa000, 0xa4cf], [0xac00, 0xd7a3], [0xf900, 0xfaff], [0xfe30, 0xfe4f], [0xff00, 0xff60],
  [0xffe0, 0xffe6], [0x1f300, 0x1f64f], [0x1f900, 0x1f9ff], [0x20000, 0x3fffd],
];
const isWide = (ch) => {
  const code = ch?.codePointAt(0);
  return kWideRanges.some(([low, high]) => code >= low && code <= high);
};

function fail(message) {
  process.stderr.write(`cast-to-svg: ${message}\n`);
  process.exit(1);
}

// What rumo wrote at each tick of the second pass, tick 0 holding all that
// came before it.
function secondPassWrites(castText, date, ticksPerSecond, passTicks) {
  const [header, ...lines] = castText.split('\n').filter((line) => line !== '');
  const outputs = lines.map((line) => JSON.parse(line)).filter(([, kind]) => kind === 'o');
  let written = '';
  const first = outputs.find(([, , data]) => (written += data).includes(date));
  if (first === undefined) fail(`the recording never shows the date '${date}'`);
  const tickOf = (time) => Math.round((time - first[0]) * ticksPerSecond) - passTicks;
  if (tickOf(outputs[outputs.length - 1][0]) < passTicks) fail('the recording ends before the second pass does');
  const writes = new Map();
  for (const [time, , data] of outputs) {
    const tick = Math.max(0, tickOf(time));
    if (tick >= passTicks) break;
    writes.set(tick, (writes.get(tick) ?? '') + data);
  }
  return {header: JSON.parse(header), writes};
}

// A screen as rows of cells: a character, or '' for the second half of the
// wide character before it. A wide character that lost its second half, or
// a second half that lost its character, is a blank, as in a terminal.
function cellsOf(screen) {
  return screen.lines.map((line) => {
    const chars = line.map(([code]) => String.fromCodePoint(code));
    return chars.map((ch, x) => {
      if (ch === kSecondHalf) return isWide(chars[x - 1]) ? '' : ' ';
      if (isWide(ch) && chars[x + 1] !== kSecondHalf) return ' ';
      return ch;
    });
  });
}

// The screen after each tick that wrote something, as [tick, rows of cells].
function replay({header, writes}) {
  const mark = (data) => Array.from(data, (ch) => (isWide(ch) ? ch + kSecondHalf : ch)).join('');
  // Times count from 1: load-asciicast's frame at 0 is the screen before any write.
  const events = [...writes].map(([tick, data]) => [tick + 1, 'o', mark(data)]);
  const cast = [{version: 2, width: header.width, height: header.height}, ...events];
  const {frames} = load(cast.map((line) => JSON.stringify(line)).join('\n'), {});
  return frames.filter(([time]) => time >= 1).map(([time, state]) => [time - 1, cellsOf(state.screen)]);
}

const cellsOfText = (text) => Array.from(text).flatMap((ch) => (isWide(ch) ? [ch, ''] : [ch]));

// The top-left cell of the first place that shows `text`, or null.
function findText(rows, text) {
  const cells = cellsOfText(text);
  for (let y = 0; y < rows.length; ++y) {
    for (let x = 0; x + cells.length <= rows[y].length; ++x) {
      if (cells.every((cell, i) => rows[y][x + i] === cell)) return {x, y};
    }
  }
  return null;
}

// The scene's rows, each one text of its cells joined by tabs, so that rows
// compare as texts.
function crop(rows, {x, y}) {
  return rows.slice(y, y + kSceneRows).map((row) => row.slice(x, x + kSceneColumns).join('\t'));
}

// The frames of the pass: [tick, rows], each unlike the one before it.
function passFrames(screens, clockLine) {
  const frames = [];
  let corner = null;
  for (const [tick, rows] of screens) {
    corner ??= findText(rows, clockLine);
    if (corner === null) fail(`the second pass does not begin with the clock line '${clockLine}'`);
    const scene = crop(rows, corner);
    if (!scene[0].startsWith(cellsOfText(clockLine).join('\t'))) {
      fail(`the clock line changed at tick ${tick}: the pass must fall within one minute`);
    }
    if (frames.length === 0 || scene.join('\n') !== frames[frames.length - 1][1].join('\n')) frames.push([tick, scene]);
  }
  const [, begins] = frames[0];
  const [, ends] = frames[frames.length - 1];
  const moved = begins.findIndex((row, y) => y !== kStripRow && row !== ends[y]);
  if (moved >= 0) fail(`row ${moved + 1} ends the pass unlike it began: was the machine too busy to keep the pace?`);
  return frames;
}

const escapeXml = (text) => text.replace(/&/g, '&amp;').replace(/</g, '&lt;').replace(/>/g, '&gt;');

// One row as a <text> whose every character stands at the middle of its own
// cells, so that a glyph from a fallback font of another width cannot shift
// the characters after it.
function rowText(row, id) {
  const cells = row.split('\t');
  const xs = [];
  let chars = '';
  cells.forEach((ch, x) => {
    if (ch === '' || ch === ' ') return;
    const width = cells[x + 1] === '' ? 2 : 1;
    xs.push(kCellWidth * x + (kCellWidth * width) / 2);
    chars += ch;
  });
  return `<text id="${id}" x="${xs.join(' ')}">${escapeXml(chars)}</text>`;
}

// The frames side by side on one reel, which a CSS animation moves on by a
// frame at each frame's tick; each distinct row is defined once.
function svgOf(frames, ticksPerSecond, passTicks) {
  const ids = new Map();
  const idOf = (row) => {
    if (!ids.has(row)) ids.set(row, ids.size.toString(36));
    return ids.get(row);
  };
  const width = kSceneColumns * kCellWidth;
  const reel = frames.map(([, rows], i) => {
    const blank = (row) => /^[\t ]*$/.test(row);
    const uses = rows.flatMap((row, y) => (blank(row) ? [] : [`<use href="#${idOf(row)}" y="${kLineHeight * y}"/>`]));
    return `<g transform="translate(${width * i})">${uses.join('')}</g>`;
  });
  const rowTexts = [...ids].map(([row, id]) => rowText(row, id));
  const percent = (tick) => `${Number(((100 * tick) / passTicks).toFixed(3))}%`;
  const keyframes = frames.map(([tick], i) => `${percent(tick)}{transform:translateX(${-width * i}px)}`);
  const viewWidth = width + 2 * kPadding;
  const viewHeight = kSceneRows * kLineHeight + 2 * kPadding;
  const pixelHeight = Math.round((kPixelWidth * viewHeight) / viewWidth);
  const seconds = Number((passTicks / ticksPerSecond).toFixed(4));
  return [
    `<svg xmlns="http://www.w3.org/2000/svg" viewBox="0 0 ${viewWidth} ${viewHeight}" ` +
      `width="${kPixelWidth}" height="${pixelHeight}">`,
    `<style>text{font-family:${kFontFamily};font-size:${kFontSize}px;fill:${kForeground};text-anchor:middle}`,
    `#r{animation:p ${seconds}s steps(1,end) infinite}@keyframes p{${keyframes.join('')}}</style>`,
    `<rect width="100%" height="100%" fill="${kBackground}"/>`,
    `<defs>${rowTexts.join('\n')}</defs>`,
    `<svg x="${kPadding}" y="${kPadding}" width="${width}" height="${kSceneRows * kLineHeight}">`,
    `<g transform="translate(0 ${kBaseline})"><g id="r">`,
    reel.join('\n'),
    '</g></g></svg></svg>',
    '',
  ].join('\n');
}

function main() {
  const [castPath, svgPath, clockLine, ticksText, passTicksText] = process.argv.slice(2);
  if (passTicksText === undefined) fail('usage: cast-to-svg.js CAST SVG CLOCK_LINE TICKS_PER_SECOND PASS_TICKS');
  const ticksPerSecond = Number(ticksText);
  const passTicks = Number(passTicksText);
  const date = clockLine.slice(0, clockLine.lastIndexOf(' ') + 1);
  const writes = secondPassWrites(fs.readFileSync(castPath, 'utf8'), date, ticksPerSecond, passTicks);
  const frames = passFrames(replay(writes), clockLine);
  fs.writeFileSync(svgPath, svgOf(frames, ticksPerSecond, passTicks));
  process.stderr.write(`cast-to-svg: ${frames.length} frames over ${passTicks} ticks\n`);
}

main();
