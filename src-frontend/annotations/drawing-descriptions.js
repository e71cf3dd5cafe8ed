// Drawings painted in the canvas are invisible to assistive tools. A kind that describes
// its drawings gets, per drawing, a visually hidden group named by that description.
export function drawingDescriptions(className) {
  const elements = new Map(); // drawing id -> element
  let container = null;

  function element(id) {
    let shown = elements.get(id);
    if (!shown) {
      container ??= document.body.appendChild(Object.assign(document.createElement('div'), { className: 'drawing-descriptions' }));
      shown = container.appendChild(Object.assign(document.createElement('div'), { className }));
      shown.setAttribute('role', 'group');
      elements.set(id, shown);
    }
    return shown;
  }

  return {
    show(id, text) {
      element(id).setAttribute('aria-label', text);
    },
    remove(id) {
      elements.get(id)?.remove();
      elements.delete(id);
    },
    clear() {
      for (const shown of elements.values()) shown.remove();
      elements.clear();
    },
  };
}
