'use strict';

// The Mark control: the next mark, with its note if one is typed, placed
// at the recording's current scan as a digit key at the PC places one. The
// mark then comes back on the page's stream as every mark does.
(() => {
  const form = document.getElementById('mark-form');
  if (!form) return;
  const note = document.getElementById('mark-note');
  const status = document.getElementById('mark-status');

  async function placeMark(event) {
    event.preventDefault();
    status.textContent = 'Placing\u2026';
    try {
      const response = await fetch('/marks', {
        method: 'POST',
        headers: { 'Content-Type': 'application/json' },
        body: JSON.stringify({ note: note.value }),
      });
      if (response.ok) {
        const answer = await response.json();
        status.textContent = 'Mark ' + answer.mark + ' placed';
        note.value = '';
      } else {
        status.textContent = (await response.text()).trim();
      }
    } catch (error) {
      status.textContent = 'The program cannot be reached';
    }
  }

  form.addEventListener('submit', placeMark);
})();
