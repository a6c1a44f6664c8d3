// Draws the TORLU mark (live colours) into an ICO file with 16, 32, 48, 128
// and 256 px PNG images. Run once by hand; the output is committed as public/favicon.ico.
import { writeFileSync } from 'node:fs';
import { deflateSync } from 'node:zlib';

const shapes = [
  ['#334155', [[42, 20], [94, 20], [88, 28], [36, 28]]],
  ['#F8FAFC', [[30, 31], [48, 31], [41, 40], [23, 40]]],
  ['#F8FAFC', [[52, 31], [93, 31], [86, 40], [45, 40]]],
  ['#1E293B', [[31, 40], [58, 40], [52, 47], [26, 47]]],
  ['#F8FAFC', [[61, 20], [75, 20], [62, 58], [48, 58]]],
  ['#334155', [[68, 40], [80, 40], [80, 58], [62, 58]]],
  ['#F8FAFC', [[54, 68], [64, 68], [64, 99], [54, 109]]],
  ['#334155', [[68, 68], [80, 68], [80, 90], [68, 102]]],
  ['#F8FAFC', [[68, 68], [73, 68], [73, 96], [68, 102]]],
  ['#1E293B', [[54, 111], [64, 101], [64, 108], [54, 118]]],
  ['#FF6A00', [[20, 60.5], [96, 60.5], [96, 64.5], [20, 64.5]]],
  ['#22D3EE', [[99, 60.5], [108, 60.5], [108, 64.5], [99, 64.5]]],
];
const background = '#02050B';

const rgb = (hex) => [1, 3, 5].map((i) => parseInt(hex.slice(i, i + 2), 16));

function inside([x, y], polygon) {
  let hit = false;
  for (let i = 0, j = polygon.length - 1; i < polygon.length; j = i++) {
    const [xi, yi] = polygon[i];
    const [xj, yj] = polygon[j];
    if (yi > y !== yj > y && x < ((xj - xi) * (y - yi)) / (yj - yi) + xi) hit = !hit;
  }
  return hit;
}

function render(size) {
  const samples = 4;
  const pixels = Buffer.alloc(size * size * 4);
  for (let py = 0; py < size; py++) {
    for (let px = 0; px < size; px++) {
      const sum = [0, 0, 0];
      for (let sy = 0; sy < samples; sy++) {
        for (let sx = 0; sx < samples; sx++) {
          const point = [((px + (sx + 0.5) / samples) * 128) / size, ((py + (sy + 0.5) / samples) * 128) / size];
          let colour = background;
          for (const [fill, polygon] of shapes) if (inside(point, polygon)) colour = fill;
          rgb(colour).forEach((v, k) => (sum[k] += v));
        }
      }
      const at = (py * size + px) * 4;
      sum.forEach((v, k) => (pixels[at + k] = Math.round(v / (samples * samples))));
      pixels[at + 3] = 255;
    }
  }
  return pixels;
}

const crcTable = Array.from({ length: 256 }, (_, n) => {
  let c = n;
  for (let k = 0; k < 8; k++) c = c & 1 ? 0xedb88320 ^ (c >>> 1) : c >>> 1;
  return c >>> 0;
});
function crc32(buffer) {
  let c = 0xffffffff;
  for (const byte of buffer) c = crcTable[(c ^ byte) & 0xff] ^ (c >>> 8);
  return (c ^ 0xffffffff) >>> 0;
}
function chunk(type, data) {
  const length = Buffer.alloc(4);
  length.writeUInt32BE(data.length);
  const body = Buffer.concat([Buffer.from(type, 'ascii'), data]);
  const crc = Buffer.alloc(4);
  crc.writeUInt32BE(crc32(body));
  return Buffer.concat([length, body, crc]);
}
function png(size) {
  const pixels = render(size);
  const rows = [];
  for (let y = 0; y < size; y++) rows.push(Buffer.from([0]), pixels.subarray(y * size * 4, (y + 1) * size * 4));
  const header = Buffer.alloc(13);
  header.writeUInt32BE(size, 0);
  header.writeUInt32BE(size, 4);
  header.set([8, 6, 0, 0, 0], 8);
  return Buffer.concat([
    Buffer.from([0x89, 0x50, 0x4e, 0x47, 0x0d, 0x0a, 0x1a, 0x0a]),
    chunk('IHDR', header),
    chunk('IDAT', deflateSync(Buffer.concat(rows), { level: 9 })),
    chunk('IEND', Buffer.alloc(0)),
  ]);
}

const sizes = [16, 32, 48, 128, 256];
const images = sizes.map(png);
const directory = Buffer.alloc(6 + 16 * sizes.length);
directory.writeUInt16LE(0, 0);
directory.writeUInt16LE(1, 2);
directory.writeUInt16LE(sizes.length, 4);
let offset = directory.length;
sizes.forEach((size, i) => {
  const entry = 6 + 16 * i;
  // One byte per side: 256 is written as 0.
  directory.writeUInt8(size % 256, entry);
  directory.writeUInt8(size % 256, entry + 1);
  directory.writeUInt16LE(1, entry + 4);
  directory.writeUInt16LE(32, entry + 6);
  directory.writeUInt32LE(images[i].length, entry + 8);
  directory.writeUInt32LE(offset, entry + 12);
  offset += images[i].length;
});
const target = new URL('../public/favicon.ico', import.meta.url);
writeFileSync(target, Buffer.concat([directory, ...images]));
console.log(`wrote ${target.pathname}`);
