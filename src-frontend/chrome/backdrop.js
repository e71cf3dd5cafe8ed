// The theme's glow behind the charts (a radial gradient from #1a1a2e at the top centre
// to #050505), drawn once per window size into a canvas behind the page. The charts are
// transparent over it, and where there is no GPU the page is painted without
// compositing, every frame anew under each chart: as a CSS background the gradient was
// worked out again for every pixel of a chart on each of its frames.
const INNER = '#1a1a2e';
const OUTER = '#050505';
const CENTRE = { x: 0.5, y: 0.1 }; // of the window's width and height
const OUTER_STOP = 0.8; // of the distance to the farthest corner

// As the style sheet's radial-gradient(circle at 50% 10%, INNER, OUTER 80%): a circle
// whose 100% is the distance from the centre to the farthest corner.
export function paintBackdrop(canvas, width, height, pixelRatio) {
  canvas.width = Math.round(width * pixelRatio);
  canvas.height = Math.round(height * pixelRatio);
  const context = canvas.getContext('2d');
  const x = CENTRE.x * canvas.width;
  const y = CENTRE.y * canvas.height;
  const radius = Math.hypot(Math.max(x, canvas.width - x), Math.max(y, canvas.height - y));
  const gradient = context.createRadialGradient(x, y, 0, x, y, radius);
  gradient.addColorStop(0, INNER);
  gradient.addColorStop(OUTER_STOP, OUTER);
  context.fillStyle = gradient;
  context.fillRect(0, 0, canvas.width, canvas.height);
}

export function setupBackdrop() {
  const canvas = document.createElement('canvas');
  canvas.id = 'backdrop';
  document.body.prepend(canvas);
  const paint = () => paintBackdrop(canvas, window.innerWidth, window.innerHeight, window.devicePixelRatio || 1);
  paint();
  window.addEventListener('resize', paint);
}
