import { render, screen } from '@testing-library/react';
import { describe, expect, it } from 'vitest';
import { TopBar, isApplePlatform } from './TopBar';

describe('the command palette shortcut', () => {
  it.each([
    ['MacIntel', '', true],
    ['iPad', '', true],
    ['Linux x86_64', '', false],
    ['Win32', '', false],
    ['', 'Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)', true],
    ['', 'Mozilla/5.0 (X11; Linux x86_64)', false],
  ])('platform %j, agent %j: Apple %s', (platform, userAgent, want) => {
    expect(isApplePlatform({ platform, userAgent })).toBe(want);
  });

  it.each([
    [false, 'Ctrl K', 'Command palette (Ctrl+K)', 0],
    [true, 'K', 'Command palette (Cmd+K)', 1],
  ])('Apple %s reads %j with only its own modifier', (apple, text, title, glyphs) => {
    render(<TopBar title="Chat" onOpenCommands={() => {}} status={null} apple={apple} />);
    const button = screen.getByRole('button', { name: 'Command palette' });
    expect(button).toHaveAttribute('title', title);
    expect(button.textContent?.trim()).toBe(text);
    expect(button.querySelectorAll('svg')).toHaveLength(glyphs);
  });
});
