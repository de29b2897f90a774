'use strict';
// Sprites on a 2D canvas in the real program, which paints in software on this display: a sprite
// drawn from a sheet's sub-rectangle (image element, ImageBitmap, canvas) is, pixel for pixel,
// what the engine's own canvas draws from a whole image of that sprite, at the source's content
// of the moment; and the engine's errors stay its own.
const test = require('node:test');
const assert = require('node:assert/strict');
const h = require('./lib/harness');
const demo = require('../../demo-site/server.js');

// The sheet: 4 × 4 sprites of 24 × 32 with soft, half-transparent edges, each its own colours,
// so that a sample from a neighbour or from outside the rectangle shows.
const SCENE = `
const SPRITE = { w: 24, h: 32 };
function paintSheet(ctx, shade) {
  ctx.clearRect(0, 0, 96, 128);
  for (let i = 0; i < 16; i += 1) {
    const x = (i % 4) * SPRITE.w;
    const y = Math.floor(i / 4) * SPRITE.h;
    ctx.fillStyle = 'rgba(' + (40 + i * 13) + ',' + (200 - i * 11 + shade) % 256 + ',' + (i * 29 + shade) % 256 + ',0.5)';
    ctx.fillRect(x, y, SPRITE.w, SPRITE.h);
    ctx.fillStyle = 'rgb(' + (250 - i * 7) + ',' + (shade + i * 5) % 256 + ',30)';
    ctx.fillRect(x + 2, y + 2, SPRITE.w - 4, SPRITE.h - 4);
    ctx.fillStyle = '#000';
    ctx.fillRect(x + 5 + (i % 3), y + 6, 3, 12);
  }
}
// Draws round 0 or 1 of the scene, each source in a band of its own: sprite(k, i, dx, dy)
// draws sprite i of source k at (dx, dy); then two draws the engine's own path takes either way.
function drawSprites(ctx, sources, round, sprite) {
  let seed = 11 + round;
  const random = () => ((seed = (seed * 16807) % 2147483647) / 2147483647);
  sources.forEach((source, k) => {
    for (let n = 0; n < 40; n += 1) sprite(k, Math.floor(random() * 16), random() * 370 + 0.1, k * 100 + random() * 60 + 0.1);
  });
  ctx.drawImage(sources[0], 24, 0, 24, 32, 10.5, 310.25, 36, 48); // scaled
  ctx.drawImage(sources[0], 48, 32, 24, 32, 60, 310, 24, 32); // at whole pixels
}
`;

const PAGES = {
  // A sheet as an image that another origin serves without CORS: a canvas it is drawn on is tainted.
  '/sheet.svg': () => ({
    status: 200,
    headers: { 'Content-Type': 'image/svg+xml' },
    body: '<svg xmlns="http://www.w3.org/2000/svg" width="96" height="128"><rect width="96" height="128" fill="#c30"/></svg>',
  }),
  '/sprites': () => demo.page('Ludora — спрайты', `<canvas id="table" width="400" height="360"></canvas>
<script>
${SCENE}
const sheetCanvas = (shade) => {
  const c = document.createElement('canvas');
  c.width = 96;
  c.height = 128;
  paintSheet(c.getContext('2d'), shade);
  return c;
};
const loaded = (canvas) => new Promise((resolve) => canvas.toBlob((blob) => {
  const image = new Image();
  image.onload = () => resolve(image);
  image.src = URL.createObjectURL(blob);
}));
// The scene on the page's canvas, its sprites drawn from the sheet's sources, and on an
// OffscreenCanvas, whose drawImage is the engine's own (the program's pages' scripts leave it
// alone), each sprite drawn whole from an ImageBitmap cut from the same source: an image
// element, an ImageBitmap and a canvas, their content changed in between (the element gets
// another address, the bitmap is another, the canvas is drawn over); how far the two canvases'
// pixels differ.
window.compare = async () => {
  const source = sheetCanvas(0);
  const image = await loaded(source);
  const ctx = document.getElementById('table').getContext('2d');
  const reference = new OffscreenCanvas(400, 360).getContext('2d');
  const cuts = (from) => Promise.all(Array.from({ length: 16 }, (_, i) =>
    createImageBitmap(from, (i % 4) * SPRITE.w, Math.floor(i / 4) * SPRITE.h, SPRITE.w, SPRITE.h)));
  const both = async (sources, round) => {
    const whole = await Promise.all(sources.map(cuts));
    drawSprites(ctx, sources, round, (k, i, dx, dy) =>
      ctx.drawImage(sources[k], (i % 4) * SPRITE.w, Math.floor(i / 4) * SPRITE.h, SPRITE.w, SPRITE.h, dx, dy, SPRITE.w, SPRITE.h));
    drawSprites(reference, sources, round, (k, i, dx, dy) => reference.drawImage(whole[k][i], dx, dy));
  };
  await both([image, await createImageBitmap(source), source], 0);
  const second = await loaded(sheetCanvas(90));
  image.src = second.src;
  await image.decode();
  paintSheet(source.getContext('2d'), 90);
  await both([image, await createImageBitmap(source), source], 1);
  const expected = reference.getImageData(0, 0, 400, 360).data;
  const drawn = ctx.getImageData(0, 0, 400, 360).data;
  let differing = 0;
  let most = 0;
  for (let i = 0; i < drawn.length; i += 1) {
    const d = Math.abs(drawn[i] - expected[i]);
    if (d) differing += 1;
    most = Math.max(most, d);
  }
  let covered = 0;
  for (let i = 3; i < drawn.length; i += 4) if (drawn[i]) covered += 1;
  return { differing, most, covered };
};
</script>`),
};

const display = h.suite({ pages: PAGES });

for (const scale of [1, 1.5]) {
  test(`sprites from a sheet are drawn as the engine draws whole images, at the current content of their source (scale ${scale})`, async () => {
    const env = scale === 1 ? {} : { QT_SCALE_FACTOR: String(scale) };
    await h.withProgram(display.display, { env }, async ({ app }) => {
      const { page } = await h.openSitePage(display.display, app, 'sprites');
      // On this display the program paints in software, and the page's canvas has the program's drawImage.
      assert.equal(await page.evaluate(() => /\[native code\]/.test(CanvasRenderingContext2D.prototype.drawImage.toString())), false);
      const { differing, most, covered } = await page.evaluate(() => window.compare());
      assert.ok(covered > 20000, `the scene covers ${covered} pixels`);
      assert.deepEqual({ differing, most }, { differing: 0, most: 0 });
    });
  });
}

test('the engine\'s own errors and no-ops: a closed bitmap, another object, a loading image under "copy"', async () => {
  await h.withProgram(display.display, {}, async ({ app }) => {
    const { page } = await h.openSitePage(display.display, app, 'sprites');
    const seen = await page.evaluate(async () => {
      const ctx = document.getElementById('table').getContext('2d');
      const sheet = document.createElement('canvas');
      sheet.width = 96;
      sheet.height = 128;
      const closed = await createImageBitmap(sheet);
      closed.close();
      const thrown = (f) => { try { f(); return null; } catch (e) { return e.name; } };
      ctx.fillStyle = '#0a0';
      ctx.fillRect(0, 0, 400, 360);
      ctx.globalCompositeOperation = 'copy';
      const loading = new Image();
      loading.src = '/never-an-image';
      ctx.drawImage(loading, 0, 0, 24, 32, 10.5, 10.5, 24, 32);
      const { data } = ctx.getImageData(20, 20, 1, 1);
      const draw = CanvasRenderingContext2D.prototype.drawImage;
      return {
        closed: thrown(() => ctx.drawImage(closed, 0, 0, 24, 32, 1.5, 1.5, 24, 32)),
        other: thrown(() => draw.call({}, sheet, 0, 0, 24, 32, 1.5, 1.5, 24, 32)),
        tooFew: thrown(() => ctx.drawImage(sheet, 0, 0, 24, 32, 1.5)),
        loadingKeptPixel: [...data],
        length: draw.length,
        name: draw.name,
      };
    });
    assert.deepEqual(seen, {
      closed: 'InvalidStateError', other: 'TypeError', tooFew: 'TypeError', loadingKeptPixel: [0, 170, 0, 255], length: 3, name: 'drawImage',
    });
  });
});

test('a canvas is tainted only by the sources drawn on it: a cross-origin sheet\'s sprite, then the site\'s own of the same size', async () => {
  await h.withProgram(display.display, {}, async ({ app }) => {
    const { page } = await h.openSitePage(display.display, app, 'sprites');
    const seen = await page.evaluate(async (other) => {
      const image = async (src) => {
        const i = new Image();
        i.src = src;
        await i.decode();
        return i;
      };
      const drawnOn = (source) => {
        const c = document.createElement('canvas');
        c.width = 64;
        c.height = 64;
        c.getContext('2d').drawImage(source, 24, 32, 24, 32, 1.5, 1.5, 24, 32);
        return c;
      };
      const read = (c) => { try { return c.getContext('2d').getImageData(10, 10, 1, 1).data.join(); } catch (e) { return e.name; } };
      const foreign = drawnOn(await image(`http://127.0.0.1:${other}/sheet.svg`));
      const own = drawnOn(await image('/sheet.svg'));
      return { foreign: read(foreign), own: read(own), fromForeignCanvas: read(drawnOn(foreign)) };
    }, h.OTHER_PORT);
    assert.deepEqual(seen, { foreign: 'SecurityError', own: '204,51,0,255', fromForeignCanvas: 'SecurityError' });
  });
});
