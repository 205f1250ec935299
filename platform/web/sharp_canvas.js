// The game's picture on the page, every game pixel the same size at any size: each screen
// pixel is the game pixels it covers, weighed by how much of it each covers, so a game
// pixel is its exact share of screen pixels and only its edges soften, over one screen
// pixel at most (the window's sharp scaling, with the blend taken from the coverage).
// The canvas is the largest 4:3 rectangle its box holds, in device pixels, on black; as
// in the window's scaler, only the rows whose game rows changed are drawn again.
function QmSharpCanvas(canvas) {
  // The game's pixels, one canvas pixel each; tests and screenshots read them here.
  const raster = document.createElement('canvas');
  const rasterContext = raster.getContext('2d', { alpha: false });
  let shown = null;        // the canvas's context
  let output = null;       // its ImageData, and the same as 32-bit pixels
  let output32 = null;
  let pixels = null;       // the frame last drawn, 32-bit pixels of the raster's size
  let scaled = null;       // each game row of it scaled across, the canvas's width each
  let across = null;       // taps for the canvas's columns and rows
  let down = null;

  // For each of `length` screen pixels showing `count` game pixels: the game pixel at its
  // left (or top) edge, the next one, and how much of the screen pixel the next one
  // covers, in 256ths. Counted in whole numbers, so a whole multiple blends nothing.
  function taps(count, length) {
    const first = new Int32Array(length);
    const second = new Int32Array(length);
    const weight = new Int32Array(length);
    for (let j = 0; j < length; j += 1) {
      const a = Math.floor(j * count / length);
      const b = Math.min(count - 1, Math.floor(((j + 1) * count - 1) / length));
      first[j] = a;
      second[j] = b;
      weight[j] = b === a ? 0 : Math.round(256 * ((j + 1) * count - b * length) / count);
    }
    return { first, second, weight };
  }

  // `b` weighing `w` 256ths against `a`, each 8-bit channel alike, opaque.
  function blend(a, b, w) {
    if (w === 0) return a;
    const rb = (((a & 0xff00ff) * (256 - w) + (b & 0xff00ff) * w) / 256) & 0xff00ff;
    const g = (((a & 0xff00) * (256 - w) + (b & 0xff00) * w) / 256) & 0xff00;
    return (rb | g | 0xff000000) >>> 0;
  }

  function scaleRow(row) {
    const width = canvas.width;
    const from = row * raster.width;
    const to = row * width;
    for (let x = 0; x < width; x += 1) {
      scaled[to + x] = blend(pixels[from + across.first[x]], pixels[from + across.second[x]],
                             across.weight[x]);
    }
  }

  // Draws the canvas rows that show a changed game row (all of them when `changed` is
  // null), each run of them put on the canvas in one go.
  function present(changed) {
    if (!pixels || canvas.width === 0 || canvas.height === 0) return;
    const width = canvas.width;
    const height = canvas.height;
    if (!output) {
      shown = canvas.getContext('2d', { alpha: false });
      output = shown.createImageData(width, height);
      output32 = new Uint32Array(output.data.buffer);
      scaled = new Uint32Array(width * raster.height);
      across = taps(raster.width, width);
      down = taps(raster.height, height);
      changed = null;
    }
    for (let row = 0; row < raster.height; row += 1) {
      if (!changed || changed[row]) scaleRow(row);
    }
    let run = -1;
    for (let y = 0; y <= height; y += 1) {
      const a = y < height ? down.first[y] : 0;
      const b = y < height ? down.second[y] : 0;
      const due = y < height && (!changed || changed[a] || changed[b]);
      if (due) {
        const w = down.weight[y];
        const top = a * width;
        if (w === 0) {
          output32.set(scaled.subarray(top, top + width), y * width);
        } else {
          const bottom = b * width;
          for (let x = 0; x < width; x += 1) {
            output32[y * width + x] = blend(scaled[top + x], scaled[bottom + x], w);
          }
        }
        if (run < 0) run = y;
      } else if (run >= 0) {
        shown.putImageData(output, 0, 0, 0, run, width, y - run);
        run = -1;
      }
    }
  }

  // The canvas takes the 4:3 middle of its box, counted in device pixels and standing on
  // whole ones, so that the browser never scales it again.
  function fit() {
    const box = canvas.parentElement.getBoundingClientRect();
    const ratio = window.devicePixelRatio || 1;
    const left = Math.ceil(box.left * ratio - 0.01);
    const top = Math.ceil(box.top * ratio - 0.01);
    const width = Math.floor(box.right * ratio + 0.01) - left;
    const height = Math.floor(box.bottom * ratio + 0.01) - top;
    // A whole number of page pixels, too, where the ratio allows (a phone's 2 or 3): a
    // browser puts a canvas of half a page pixel on the screen scaled by a hair.
    const whole = (css) => Math.abs(css * ratio - Math.round(css * ratio)) < 0.01;
    const most = Math.floor(width / ratio + 0.01);
    let high = Math.floor(Math.min(height, width * 3 / 4) / ratio + 0.01);
    for (let tries = 0; tries < 8 && high > 1; tries += 1) {
      const wide = Math.floor(high * 4 / 3);
      if (wide <= most && whole(high) && whole(wide)) break;
      high -= 1;
    }
    const h = Math.round(high * ratio);
    const w = Math.round(Math.floor(high * 4 / 3) * ratio);
    if (w < 1 || h < 1) return;
    if (canvas.width !== w || canvas.height !== h) {
      canvas.width = w;
      canvas.height = h;
      output = null;
    }
    // In the middle, by whole page pixels from the box's device-pixel corner.
    const x = left / ratio + Math.floor((width - w) / ratio / 2);
    const y = top / ratio + Math.floor((height - h) / ratio / 2);
    canvas.style.left = `${x - box.left}px`;
    canvas.style.top = `${y - box.top}px`;
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
    present(null);
  }
  new ResizeObserver(fit).observe(canvas.parentElement);
  // What moves the box without resizing it (a line above it, a scroll) moves it by whole
  // pixels, but the page's own size changing may not.
  window.addEventListener('resize', fit);
  // A move to a screen of another pixel ratio resizes nothing, but changes the count.
  (function watchRatio() {
    matchMedia(`(resolution: ${window.devicePixelRatio || 1}dppx)`)
      .addEventListener('change', () => { fit(); watchRatio(); }, { once: true });
  })();

  return {
    // Shows `image` (an ImageData of the raster's size, 320x200 or 360x400) as the
    // game's screen.
    draw(image) {
      const next = new Uint32Array(image.data.buffer, image.data.byteOffset,
                                   image.width * image.height);
      let changed = null;
      if (!pixels || raster.width !== image.width || raster.height !== image.height) {
        raster.width = image.width;
        raster.height = image.height;
        output = null;
        pixels = next.slice();
      } else {
        changed = new Uint8Array(image.height);
        for (let row = 0; row < image.height; row += 1) {
          const from = row * image.width;
          const end = from + image.width;
          for (let i = from; i < end; i += 1) {
            if (next[i] !== pixels[i]) {
              changed[row] = 1;
              pixels.set(next.subarray(from, end), from);
              break;
            }
          }
        }
      }
      rasterContext.putImageData(image, 0, 0);
      present(changed);
    },
    raster: () => raster,
  };
}
