// The loading overlay that covers the window until the page has found the host.

export function hideLoader() {
  const loading = document.getElementById('loading');
  if (!loading) return;
  // Gone at once, but kept in place a moment so a click meant for it lands nowhere.
  loading.style.opacity = '0';
  setTimeout(() => loading.remove(), 500);
}

// Writes into the overlay's text while the overlay still exists.
export function setLoadingText(text) {
  const element = document.querySelector('.loading-text');
  if (element) element.textContent = text;
}

export function hide_loading() {
  hideLoader();
}
