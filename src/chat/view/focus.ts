/** The focused control was removed (the focus fell to the page), or nothing holds the focus. */
export function focusLost(): boolean {
  const a = document.activeElement;
  return !a || a === document.body || !a.isConnected;
}
