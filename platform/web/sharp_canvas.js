// The game's picture on the page, every game pixel the same size at any size: each screen
// pixel is the game pixels it covers, weighed by how much of it each covers, so a game
// pixel is its exact share of screen pixels and only its edges soften, over one screen
// pixel at most (the window's sharp scaling, with the blend taken from the coverage).
// The canvas is the largest 4:3 rectangle its box holds, in device pixels, on black; as
// in the window's scaler, only the rows whose game rows changed are drawn again. The
// pixels are scaled by `scaler`, the program's code (sharp_picture.cpp, through host.js):
//   resize(width, height)  the canvas's size; the next draw draws all of it
//   frame(width, height)   the bytes the next frame's game pixels go into
//   draw(whole)            scales the frame; the canvas rows drawn, as first, end pairs
//   output()               the canvas's pixels, an ImageData of its size
// The canvas has its size and its context from the start, before the first frame comes.
function QmSharpCanvas(canvas, scaler) {
  // The game's pixels, one canvas pixel each; tests and screenshots read them here.
  const raster = document.createElement('canvas');
  const rasterContext = raster.getContext('2d', { alpha: false });
  const shown = canvas.getContext('2d', { alpha: false });
  let framed = false;      // whether the scaler holds a frame
  let sized = false;       // whether the scaler has the canvas's size
  let fitted = false;

  function put(rows) {
    if (rows.length === 0) return;
    const image = scaler.output();
    for (let i = 0; i < rows.length; i += 2) {
      shown.putImageData(image, 0, 0, 0, rows[i], canvas.width, rows[i + 1] - rows[i]);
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
    fitted = true;
    const resized = canvas.width !== w || canvas.height !== h;
    if (resized) {
      canvas.width = w;
      canvas.height = h;
      sized = false;
    }
    // In the middle, by whole page pixels from the box's device-pixel corner.
    const x = left / ratio + Math.floor((width - w) / ratio / 2);
    const y = top / ratio + Math.floor((height - h) / ratio / 2);
    canvas.style.left = `${x - box.left}px`;
    canvas.style.top = `${y - box.top}px`;
    canvas.style.width = `${w / ratio}px`;
    canvas.style.height = `${h / ratio}px`;
    // A canvas given a size is cleared: what it shows is drawn again.
    if (resized && framed) {
      scaler.resize(w, h);
      sized = true;
      put(scaler.draw(true));
    }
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
      if (raster.width !== image.width || raster.height !== image.height) {
        raster.width = image.width;
        raster.height = image.height;
      }
      rasterContext.putImageData(image, 0, 0);
      if (!fitted) fit();
      if (!sized) {
        scaler.resize(canvas.width, canvas.height);
        sized = true;
      }
      scaler.frame(image.width, image.height).set(image.data);
      framed = true;
      put(scaler.draw(false));
    },
    raster: () => raster,
  };
}
