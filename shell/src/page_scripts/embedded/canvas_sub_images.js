// Painting in software, the engine's 2D canvas draws a sub-rectangle of an image (a sprite of a
// sheet) at a fractional position through a general filtering loop some four times slower than
// a whole image, which it draws at such a position without filtering: a card table of a few
// hundred sprites then falls to half the display's rate. An unscaled sprite is therefore copied,
// pixel for pixel, to a scratch canvas of its size and drawn from there whole, as the engine
// draws a whole image of it, at its source's content of the moment (only the scratch canvases
// are kept, so a changed image, canvas or animation frame is drawn as it is now). Anything else
// goes to the engine's own drawImage unchanged, errors included.
(() => {
  const { apply } = Reflect;
  const { isInteger } = Number;
  const getter = (type, name) => Object.getOwnPropertyDescriptor(type.prototype, name).get;
  const context = CanvasRenderingContext2D.prototype;
  const draw = context.drawImage;
  const transformOf = context.getTransform;
  const smoothing = getter(CanvasRenderingContext2D, "imageSmoothingEnabled");
  const copy = OffscreenCanvasRenderingContext2D.prototype.drawImage;
  const contextOf = OffscreenCanvas.prototype.getContext;
  // The size of the source in its own pixels (those of a source rectangle); 0 × 0 for an image
  // still loading and for the kinds of source left to the engine (video, OffscreenCanvas, …).
  const sizes = [
    [HTMLImageElement, getter(HTMLImageElement, "complete"), getter(HTMLImageElement, "naturalWidth"),
      getter(HTMLImageElement, "naturalHeight")],
    [ImageBitmap, null, getter(ImageBitmap, "width"), getter(ImageBitmap, "height")],
    [HTMLCanvasElement, null, getter(HTMLCanvasElement, "width"), getter(HTMLCanvasElement, "height")],
  ];
  function sizeOf(image) {
    for (const [type, ready, width, height] of sizes) {
      if (!(image instanceof type)) continue;
      return ready && !apply(ready, image, []) ? [0, 0] : [apply(width, image, []), apply(height, image, [])];
    }
    return [0, 0];
  }
  // The scratch canvases of the last sprites drawn, the latest last, each of one source and size: a
  // canvas that a cross-origin source has tainted stays tainted, so it never serves another source.
  const MAX_SIDE = 512;
  const MAX_SCRATCHES = 32;
  const MAX_PIXELS = 1 << 22;
  const scratches = [];
  let pixels = 0;
  function scratchOf(source, width, height) {
    const found = scratches.findIndex((s) => s.source === source && s.width === width && s.height === height);
    if (found >= 0) {
      const [scratch] = scratches.splice(found, 1);
      scratches.push(scratch);
      return scratch.context;
    }
    while (scratches.length && (scratches.length === MAX_SCRATCHES || pixels + width * height > MAX_PIXELS)) {
      const oldest = scratches.shift();
      pixels -= oldest.width * oldest.height;
    }
    const context = apply(contextOf, new OffscreenCanvas(width, height), ["2d"]);
    context.globalCompositeOperation = "copy";
    context.imageSmoothingEnabled = false;
    scratches.push({ source, width, height, context });
    pixels += width * height;
    return context;
  }
  // drawImage(image, sx, sy, sw, sh, dx, dy, dw, dh) of a whole-pixel part of the source, smaller
  // than it, drawn at its own size with filtering and no scaling.
  function unscaledSprite(target, image, sx, sy, sw, sh, dw, dh) {
    if (sw !== dw || sh !== dh || !isInteger(sx) || !isInteger(sy) || !isInteger(sw) || !isInteger(sh)) return false;
    if (sx < 0 || sy < 0 || sw <= 0 || sh <= 0 || sw > MAX_SIDE || sh > MAX_SIDE) return false;
    if (!(target instanceof CanvasRenderingContext2D) || !apply(smoothing, target, [])) return false;
    const [width, height] = sizeOf(image);
    if (sx + sw > width || sy + sh > height || (sw === width && sh === height)) return false;
    const m = apply(transformOf, target, []);
    return m.a === 1 && m.b === 0 && m.c === 0 && m.d === 1;
  }
  context.drawImage = {
    drawImage(image, dx, dy) {
      if (arguments.length !== 9) return apply(draw, this, arguments);
      const [, sx, sy, sw, sh, x, y, dw, dh] = arguments;
      if (!unscaledSprite(this, image, sx, sy, sw, sh, dw, dh)) return apply(draw, this, arguments);
      const scratch = scratchOf(image, sw, sh);
      apply(copy, scratch, [image, sx, sy, sw, sh, 0, 0, sw, sh]);
      return apply(draw, this, [scratch.canvas, x, y]);
    },
  }.drawImage;
})();
