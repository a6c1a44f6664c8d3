// Stand-in for the web interface in builds without it: shows which surface this window is and
// whether the desktop shell's bridge is present.
const surface = new URLSearchParams(window.location.search).get('surface') ?? 'main';
document.getElementById('surface').textContent = surface;
if (surface === 'spotlight' || surface === 'tray') {
  document.documentElement.classList.add('transparent');
}
document.getElementById('shell-state').textContent = window.__TORLU__
  ? `Desktop shell bridge ready (window "${window.__TORLU__.label}").`
  : 'Opened outside the desktop shell.';
