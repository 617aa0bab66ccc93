import { render, screen, within } from '@testing-library/react';
import userEvent from '@testing-library/user-event';
import { vi } from 'vitest';
import type { Client, FileSettings } from '../api';
import { buildDemoOverrides } from '../demoShowcase';
import { FakeBridgeClient } from '../fakeBridge';
import type { FakeBridgeOptions } from '../fakeBridge';
import { ToastProvider } from '../kit';
import { SettingsView, type SettingsViewProps } from './SettingsView';

export function setup(
  opts: FakeBridgeOptions = {},
  props: Partial<SettingsViewProps> = {},
  client?: Client,
) {
  const c = client ?? new FakeBridgeClient(opts);
  const onSaved = vi.fn<(d: FileSettings) => void>();
  const onConnected = vi.fn();
  const user = userEvent.setup();
  const utils = render(
    <ToastProvider>
      <SettingsView client={c} onSaved={onSaved} onConnected={onConnected} {...props} />
    </ToastProvider>,
  );
  return { client: c as FakeBridgeClient, onSaved, onConnected, user, ...utils };
}

export const loaded = () => screen.findByRole('heading', { name: 'Settings', level: 2 });
export const bar = () =>
  screen.getByText(/Unsaved changes|No pending changes|All changes saved|save failed/);
export const nav = (name: RegExp) =>
  within(screen.getByRole('navigation', { name: 'Settings sections' })).getByRole('button', {
    name,
  });

/** The showcase data of demo mode, with the smart-card module the demo preset detects. */
export const showcase = (extra: FakeBridgeOptions = {}): FakeBridgeOptions => ({
  ...buildDemoOverrides(),
  pkcs11Module: '/Library/OpenSC/lib/opensc-pkcs11.so',
  pkcs11ModuleSource: 'opensc',
  ...extra,
});
