// Moves a fixed panel by dragging its handle. The panel follows the pointer without
// bounds and its place is not kept.

// One move and one release handler at a time on the document: a press that never saw
// its release (the button let go outside the window) must not leave a second pair behind.
let moveHandler = null;
let releaseHandler = null;

function stopDragging() {
  if (moveHandler) document.removeEventListener('mousemove', moveHandler);
  if (releaseHandler) document.removeEventListener('mouseup', releaseHandler);
  moveHandler = releaseHandler = null;
}

export function makeDraggable(elementId, handleSelector) {
  const element = document.getElementById(elementId);
  if (!element) return;
  const handle = element.querySelector(handleSelector) ?? element;

  handle.addEventListener('mousedown', (event) => {
    event.preventDefault();
    let lastX = event.clientX;
    let lastY = event.clientY;
    stopDragging();
    moveHandler = (move) => {
      move.preventDefault();
      element.style.top = `${element.offsetTop + move.clientY - lastY}px`;
      element.style.left = `${element.offsetLeft + move.clientX - lastX}px`;
      element.style.right = 'auto';
      element.style.bottom = 'auto';
      lastX = move.clientX;
      lastY = move.clientY;
    };
    releaseHandler = stopDragging;
    document.addEventListener('mousemove', moveHandler);
    document.addEventListener('mouseup', releaseHandler);
  });
}
