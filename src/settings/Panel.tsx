import type { ReactNode } from 'react';
import type { SettingsSection } from './sections';

export interface PanelProps {
  id: SettingsSection;
  current: SettingsSection;
  title: string;
  description: string;
  children?: ReactNode;
}

/** One section's panel: always mounted, hidden unless it is the current section. */
export function Panel({ id, current, title, description, children }: PanelProps) {
  const headingId = `settings-panel-${id}`;
  return (
    <section
      className="settings__panel"
      data-section={id}
      hidden={id !== current}
      aria-labelledby={headingId}
    >
      <header className="settings__panel-head">
        <h3 id={headingId}>{title}</h3>
        <p className="settings__desc">{description}</p>
      </header>
      {children}
    </section>
  );
}
